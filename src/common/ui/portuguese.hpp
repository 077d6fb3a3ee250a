// The desktop program in Brazilian Portuguese: Qt's own texts (standard
// buttons, file and print dialogs, context menus) and the locale's formats.
#pragma once

namespace quirana {

// Sets the default locale to pt_BR and installs the translation of Qt's own
// strings shipped with the system; answers whether that translation loaded.
// Call once, after the application object exists.
bool usePortugueseBrazil();

}  // namespace quirana
