/*
 * Builds a dialog that shows and stores the BLOCO_NOTAS setting, which holds the path of the
 * program chosen to open produced files. The constructor fills the box from the configuration. The
 * folder button picks an executable into the box, and Salvar writes the box back through the same
 * Configuration reference, which must outlive the dialog. A failed write is shown as an error, and
 * the success notice is then not shown.
 */
#include "registers/ui/caminho_notas.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace quirana {

TfrmCaminhoNotas::TfrmCaminhoNotas(const Configuration& config, QWidget* parent)
    : QDialog(parent), config_(config), ui_(this) {
  setObjectName(QStringLiteral("TfrmCaminhoNotas"));
  setWindowTitle(QStringLiteral("Selecione o Aplicativo de Edição de Texto para Visualizar os Arquivos"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Salvo Arquivos em:"));
  auto* row = new QHBoxLayout(group);
  edCaminho = new QLineEdit;
  edCaminho->setObjectName(QStringLiteral("edCaminho"));
  edCaminho->setMinimumWidth(420);
  setMinimumWidth(640);  // room for the whole title
  BtnProcurar = new QPushButton;
  BtnProcurar->setObjectName(QStringLiteral("BtnProcurar"));
  BtnProcurar->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  BtnProcurar->setToolTip(QStringLiteral("Procurar o aplicativo"));
  row->addWidget(edCaminho, 1);
  row->addWidget(BtnProcurar);
  layout->addWidget(group);

#ifdef _WIN32
  const QString example = QStringLiteral("Ex: C:\\windows\\notepad.exe");
#else
  const QString example = QStringLiteral("Ex: /usr/bin/gedit");
#endif
  auto* help = new QLabel(QStringLiteral("Selecione o Caminho do Aplicativo para Visualizar o Conteúdo do Arquivo "
                                         "Gerado,\npara visualizar o arquivo basta dar um duplo clique no arquivo "
                                         "desejado\n\n") +
                          example +
                          QStringLiteral("\n\nSem aplicativo informado, o arquivo abre no editor de textos padrão do "
                                         "sistema."));
  layout->addWidget(help);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnSalvar = new QPushButton(QStringLiteral("&Salvar"));
  BtnSalvar->setObjectName(QStringLiteral("BtnSalvar"));
  BtnSalvar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  buttons->addWidget(BtnSalvar);
  layout->addLayout(buttons);

  // The box starts with the stored path, which may be empty. Nothing is written until Salvar is
  // clicked.
  edCaminho->setText(QString::fromStdString(config_.setting("BLOCO_NOTAS")));
  connect(BtnProcurar, &QPushButton::clicked, this, &TfrmCaminhoNotas::browse);
  connect(BtnSalvar, &QPushButton::clicked, this, &TfrmCaminhoNotas::save);
}

void TfrmCaminhoNotas::browse() {
#ifdef _WIN32
  const QString filter = QStringLiteral("Aplicativos (*.exe)");
#else
  const QString filter = QStringLiteral("Aplicativos (*)");
#endif
  // With an empty box the file dialog opens at its default folder. Otherwise it opens at the
  // folder of the current path: for example, C:\tools\ed.exe starts at C:\tools.
  const QString start = edCaminho->text().isEmpty() ? QString() : QFileInfo(edCaminho->text()).absolutePath();
  const QString chosen = QFileDialog::getOpenFileName(this, windowTitle(), start, filter);
  // Cancelling the file dialog returns an empty string, so the path already in the box is kept.
  if (!chosen.isEmpty()) edCaminho->setText(chosen);
}

void TfrmCaminhoNotas::save() {
  try {
    // The text is stored as typed, without checks. An empty box is stored too, which the help text
    // describes as opening the system's default text editor.
    config_.setSetting("BLOCO_NOTAS", edCaminho->text().toStdString());
  } catch (const std::exception& e) {
    // On a failed write the dialog stays open and the success notice is skipped.
    ui_.show({"Erro", e.what(), Icon::Error});
    return;
  }
  ui_.show({"Atenção", "Parâmetro Salvo Com Sucesso!", Icon::Information});
}

}  // namespace quirana
