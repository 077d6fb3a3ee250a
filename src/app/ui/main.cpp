// The desktop program: application, main window, data module, message loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QScreen>

#include <optional>

#include "database/data_module.hpp"
#include "common/termination.hpp"
#include "app/ui/main_window.hpp"
#include "common/ui/portuguese.hpp"

int main(int argc, char* argv[]) {
  quirana::takeTerminationSignals();
  QApplication app(argc, argv);
  // No display name: the platform would append it to every dialog's title.
  QApplication::setApplicationName(QStringLiteral("Quirana 2013"));
  quirana::usePortugueseBrazil();

  QCommandLineParser options;
  options.setApplicationDescription(QStringLiteral("Quirana 2013 – Módulo TCE-PR"));
  options.addHelpOption();
  const QCommandLineOption ini(QStringLiteral("ini"),
                               QStringLiteral("Arquivo QORN.INI a usar; sua pasta faz o papel da pasta do programa."),
                               QStringLiteral("ARQUIVO"));
  options.addOption(ini);
  options.process(app);
  std::optional<quirana::Configuration> configuration;
  try {
    configuration.emplace(options.isSet(ini)
                              ? quirana::Configuration::fromFile(options.value(ini).toStdString())
                              : quirana::Configuration(QCoreApplication::applicationDirPath().toStdString()));
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Quirana 2013"), QString::fromStdString(e.what()));
    return 2;
  }

  // Declared first so that it outlives the window and its child windows.
  std::optional<quirana::TDM> dm;
  quirana::TFrmPrincipalRORUV window;
  dm.emplace(*configuration);
  window.setDataModule(&*dm);
  // Ended from outside: closed as if by the user, so a run is cancelled and
  // every file and connection closes properly.
  quirana::onTerminationSignal([&window] { QMetaObject::invokeMethod(&window, "close", Qt::QueuedConnection); });
  // Without a window manager "maximised" alone leaves the window small.
  if (const QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  const int status = app.exec();
  quirana::onTerminationSignal({});
  return status;
}
