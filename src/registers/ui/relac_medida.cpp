#include "registers/ui/relac_medida.hpp"

#include <QShortcut>

#include "registers/relac_medida.hpp"

namespace quirana {

TFrmRelacMedida::TFrmRelacMedida(TDM& dm, QWidget* parent)
    : MaintenanceFrame(dm, registers::relacMedidaColumns(), "CADUNIMEDIDA", registers::relacMedidaSettings(),
                       QStringLiteral("RELACIONAMENTO DE UNIDADE DE MEDIDA DO TCE"), FrameKind::Grid,
                       {.remove = {}, .confirm = QStringLiteral("&Salvar"), .close = QStringLiteral("Sair (Esc)")},
                       parent) {
  setObjectName(QStringLiteral("TFrmRelacMedida"));
  setWindowTitle(QStringLiteral("Unidade de Medida"));
  grid->records()->setShadeReadOnly(true);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { closeWindow(); });
  open();
}

}  // namespace quirana
