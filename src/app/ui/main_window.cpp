/*
 * Builds and drives the main window: a fixed-width command bar of collapsible groups filled from a
 * static command table, a central stack that switches between a start page and one hosted child
 * window, and a status bar with a clock and scrolling text. The first showEvent defers firstShow,
 * which opens the installation record, runs the start checks and reveals the commands that depend
 * on the year. Each command either embeds a child through openChild or opens a dialog. child_ and
 * the child's destroyed signal decide when the start page returns. Closing the window waits for a
 * running package. Every command handler returns at once while no data module is set.
 */
#include "app/ui/main_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

#include "app/start_checks.hpp"
#include "registers/ui/caminho_notas.hpp"
#include "registers/ui/lei_ato.hpp"
#include "registers/ui/orgao_oficial.hpp"
#include "registers/ui/pessoa_am.hpp"
#include "registers/ui/relac_medida.hpp"
#include "registers/ui/relacionar_fonte.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"
#include "daily/ui/empenhos_web.hpp"
#include "generator/ui/gera_arquivos.hpp"
#include "generator/ui/inconsistencia.hpp"
#include "records/writers.hpp"
#include "sequencing/ui/sequence_manager_window.hpp"
#include "sequencing/ui/sequence_windows.hpp"
#include "validation/modules.hpp"
#include "validation/ui/log_report.hpp"

namespace quirana {

namespace {

// Added to the hint of every command that has no action, so its disabled button tells the user why
// it does nothing.
const char* const kNotYet = "Ainda não disponível nesta versão.";

// What a command does when it is pressed.
enum class Action {
  // A command with None is created disabled, and hintFor appends kNotYet to its hint.
  None,
  GeraArquivos,
  LogMenu,
  AtualizaViewliq,
  Trava,
  CaminhoNotas,
  Inconsistencia,
  EmpenhosWeb,
  // Register commands are told apart by their object name, which openRegister matches.
  Register,
  SeqGerencia
};

// One button of the command bar. name becomes the button's object name and its key in the command
// lookup.
struct CommandSpec {
  const char* group;
  const char* name;
  const char* caption;
  const char* hint;  // line breaks as single CR
  QStyle::StandardPixmap icon;
  // Entries that leave the action out keep None and are therefore disabled.
  Action action = Action::None;
};

// Sets the order of the groups on the bar. Each CommandSpec::group must match one of these texts
// exactly, because buildCommandBar finds a button's group layout by that text.
const char* const kGroups[] = {"Gerador - SIMAM",    "Configurações",     "Módulo Cadastros", "Módulo Planejamento",
                               "Módulo Patrimônio", "Módulo Licitações", "Módulo Folha",     "Módulo Contábil"};

// Within a group, buttons appear in table order. The names in kYear2013Commands and the names
// looked up directly by the window must all appear here, because command() is dereferenced without
// a check.
const CommandSpec kCommands[] = {
    {"Gerador - SIMAM", "SmGeraArquivos", "Gerador  Mensal ",
     "Gerar os arquivos de remessa \"Abertura de Exercício\" e \"Movimento Mensal\"", QStyle::SP_FileDialogNewFolder,
     Action::GeraArquivos},
    {"Gerador - SIMAM", "SmLogErros", " Log de Erros      ", "Relatório de erros.",
     QStyle::SP_FileDialogContentsView, Action::LogMenu},
    {"Gerador - SIMAM", "SmEmpenhosWeb", "Gerador Diário   ", "Gerar os arquivos de remessa \"Movimento Diário\"",
     QStyle::SP_FileDialogListView, Action::EmpenhosWeb},
    {"Gerador - SIMAM", "SmInconsistencia", "Inconsistências  ",
     "Executa verificação de dados e aponta possíveis problemas que impedem a validação de arquivos.",
     QStyle::SP_MessageBoxWarning, Action::Inconsistencia},
    {"Gerador - SIMAM", "SmAtualizaViewliq", "Atu. Sequências",
     "Gerar um número sequencial em ordem cronológica e sem quebra de sequência para atender o layout do SIM AM.",
     QStyle::SP_BrowserReload, Action::AtualizaViewliq},
    {"Configurações", "SmEntidades", "Entidades          ", "", QStyle::SP_ComputerIcon},
    {"Configurações", "SmTrava", "Trava Atu. Seq.  ", "Trava a atualização de sequências até o mês selecionado.",
     QStyle::SP_DialogNoButton, Action::Trava},
    {"Configurações", "SmCaminhoNotas", "Bloco de Notas  ",
     "Selecione um aplicativo para abrir os arquivos TXT através do formulário Gerador Mensal",
     QStyle::SP_FileDialogDetailedView, Action::CaminhoNotas},
    {"Configurações", "SmEnvio", "Dados Enviados", "Controle dos registros que já foram enviados ao TCE.",
     QStyle::SP_DialogApplyButton},
    {"Configurações", "SmSeqGerencia", "Gerenciar Sequ. ",
     "Gerencie o último número sequencial de um determinado arquivo armazenado no SIM-AM.\rCaso o último número de "
     "sequência da base seja diferente do SIM-AM, informe o número do site para o mês correspondente.",
     QStyle::SP_FileDialogInfoView, Action::SeqGerencia},
    {"Módulo Cadastros", "SmPessoaAM", "Pessoas                 ",
     "Cadastro Único de Pessoas do sistema. \rImporta informações de pessoas do sistema com a finalidade de atender o "
     "arquivo PessoaAM.txt.",
     QStyle::SP_DirHomeIcon, Action::Register},
    {"Módulo Cadastros", "SmLeiAto", "Leis e Atos             ",
     "Cadastro Único de Leis e Atos do sistema.\rImporta todas as leis e atos do sistema gerando um código sequencial "
     "para cada registro com a finalidade de atender o arquivo LeiAto.txt.",
     QStyle::SP_FileIcon, Action::Register},
    {"Módulo Cadastros", "SmLeiDiarias", "Lei Diária                ", "Cadastro de Lei de Diária.",
     QStyle::SP_FileIcon},
    {"Módulo Cadastros", "SmLeisDiversas", "Leis Diversas        ", "Leis que não possuem um cadastro específico.",
     QStyle::SP_FileIcon},
    {"Módulo Cadastros", "SmOrgaoOficial", "Órgão Oficial         ", "Órgãos Oficiais de publicação da Entidade.",
     QStyle::SP_DirIcon, Action::Register},
    {"Módulo Planejamento", "SmRelacionarFonte", "Fontes                      ",
     "Relacionar os código de aplicação do QORN com Fonte de Recurso Padrão do TCE.\rÉ necessário para atender o "
     "arquivo FonteReceita.txt.",
     QStyle::SP_DriveNetIcon, Action::Register},
    {"Módulo Planejamento", "SmRelacMedida", "Unidade Medida  ",
     "Relacionamento de Unidade de Medida do QORN com Unidade de Medida do TCE.", QStyle::SP_DriveNetIcon, Action::Register},
    {"Módulo Planejamento", "SmIndicadorExercicioAnterior", "Ind. Exerc. Ant.  ",
     "Informar os indicadores do PPA anteriores a 2013 caso o SIM AM solicite.", QStyle::SP_FileDialogStart},
    {"Módulo Planejamento", "SmAcao2012", "Alter. de Ações    ",
     "Preencher os dados das ações conforme SIM AM 2012 caso necessário.", QStyle::SP_FileDialogStart},
    {"Módulo Planejamento", "SmAcaoApura", "Meta Física Realiz.",
     "Preencher os valores de apurações das Metas Físicas Realizadas de Dezembro das ações. (AvaliacaoAcaoAno.TXT)",
     QStyle::SP_FileDialogEnd},
    {"Módulo Patrimônio", "SmRelacionarTipoBens", "Tipo de Bens         ",
     "Relacionamento de Tipo de Bem do QORN com Detalhamento de Bem do TCE", QStyle::SP_DriveHDIcon},
    {"Módulo Patrimônio", "SmAlteraPat", "Alter. Patrimônio ",
     "Permite alterar o Tipo de Bem vinculado ao Bem Patrimonial.\rÉ necessário vincular um Tipo ao Bem considerando o "
     "relacionamento de Detalhamento de Bem do TCE associada a Conta Contábil do Bem.\rObservar com atenção o "
     "intervalo de código de Detalhamento do TCE relacionado ao Tipo de Bem QORN para a Conta Contábil do Bem.",
     QStyle::SP_DriveHDIcon},
    {"Módulo Licitações", "SmCorrigirParecerLicitacao", "Parecer Licitação",
     "Alterar o Númedo de Documento e Tipo de Documento do Responsável pelo Parecer da Licitação.",
     QStyle::SP_FileDialogDetailedView},
    {"Módulo Licitações", "SmLicitacaoSitua", "Situa. Licitação    ",
     "Marque as Licitações que deseja enviar na remessa \"Abertura de Exercício\" de 2013 conforme solicitado pelo "
     "SIM AM 2013.",
     QStyle::SP_DialogYesButton},
    {"Módulo Licitações", "SmLicitacaoItemFicha", "Ficha Licitação     ",
     "Informe a Ficha de Despesa para os Itens de Licitações caso necessário.", QStyle::SP_FileDialogListView},
    {"Módulo Licitações", "SmLicitacaoEnvioMes", "Enviar Licitação  ",
     "Informe o mês que deseja enviar determinada Licitação de 2013. \rLicitações com campo de \"Mês Envio\" em branco "
     "são enviadas conforme Data do Edital.",
     QStyle::SP_ArrowRight},
    {"Módulo Folha", "SmFolhaEmpenho", "Folha x Empenho", "", QStyle::SP_FileDialogContentsView},
    {"Módulo Contábil", "SmLiqRP", " Liquid. de RAP     ",
     "Informe o número de sequência de RAP processados conforme a importação do Tribunal em 2013.",
     QStyle::SP_FileDialogBack},
    {"Módulo Contábil", "SmTransferencia", " &Transferência       ",
     "Manutenção de Transferências Bancárias entre contas.\rPreencher Nº de Documento e Tipo de Documento Financeiro "
     "por Grid.",
     QStyle::SP_ArrowForward},
    {"Módulo Contábil", "SmChequeOP", "&Ord. Pgto.              ",
     "Manutenção de Cheque de OP.\rPreencher Nº de Documento e Tipo de Documento Financeiro por Grid.",
     QStyle::SP_DialogSaveButton},
    {"Módulo Contábil", "SmReceitas", "&Receitas                ",
     "Manutenção de Receitas.\rPreencher Nº de Documento e Tipo de Documento Financeiro por Grid.",
     QStyle::SP_DialogOpenButton},
};

// Commands that only 2013 shows; the payroll group shows only in 2014.
const char* const kYear2013Commands[] = {"SmAcao2012", "SmIndicadorExercicioAnterior", "SmLicitacaoSitua", "SmLiqRP"};

// The command captions carry blanks that spaced them on the old buttons;
// here each line is shown without them.
QString captionText(const QString& caption) {
  // For example, "  Atualizar Seq.  \n  Arquivos     " becomes "Atualizar Seq.\nArquivos": each
  // line is trimmed and the line breaks are kept.
  QStringList lines = caption.split(QLatin1Char('\n'));
  for (QString& line : lines) line = line.trimmed();
  return lines.join(QLatin1Char('\n'));
}

QString hintFor(const CommandSpec& definition) {
  // The hint text is passed through displayText before use.
  QString hint = displayText(definition.hint);
  if (definition.action != Action::None) return hint;
  // An empty hint becomes just kNotYet; a non-empty hint gets a blank line and then kNotYet.
  return hint.isEmpty() ? QString::fromUtf8(kNotYet) : hint + QStringLiteral("\n\n") + QString::fromUtf8(kNotYet);
}

}  // namespace

// Groups of commands of which one at a time is open, as on a group bar.
class CommandGroupBar : public QWidget {
 public:
  // The stretch stays as the last layout item, so groups inserted before it stack at the top and
  // the spare height collects below them.
  explicit CommandGroupBar(QWidget* parent = nullptr) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addStretch(1);
  }

  // Each group is a checkable header followed by a body widget. The body's QVBoxLayout is what
  // buildCommandBar fills with buttons.
  QWidget* addGroup(const QString& caption) {
    auto* header = new QPushButton(caption);
    header->setObjectName(QStringLiteral("Grupo ") + caption);
    header->setCheckable(true);
    header->setFocusPolicy(Qt::NoFocus);
    header->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 5px 8px; font-weight: bold; color: white;"
        " border: 1px solid #23466e; background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #4f7fb3, stop:1 #2d5a8c); }"
        "QPushButton:checked { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f3c463, stop:1 #e09a26);"
        " color: #1d2b3a; }"
        "QPushButton:disabled { color: #c9d3de; }"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("Itens ") + caption);
    auto* items = new QVBoxLayout(body);
    items->setContentsMargins(4, 4, 4, 4);
    items->setSpacing(2);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Inserting just before the trailing stretch keeps it last. For example, on the first call
    // count is 1, so at is 0: the header goes to 0, the body to 1, and the stretch moves to 2.
    const int at = layout->count() - 1;
    layout->insertWidget(at, header);
    layout->insertWidget(at + 1, body, 0);
    groups_.push_back({caption, header, body});
    // A new group starts closed until open() is called with its caption.
    body->hide();
    // Clicking a checked header would uncheck it, but open() checks it again, so the open group
    // stays open and another click on it does nothing visible.
    QObject::connect(header, &QPushButton::clicked, this, [this, caption] { open(caption); });
    return body;
  }

  // Only one group is open at a time. A hidden group can be recorded as open, but its items stay
  // hidden until setGroupVisible shows it.
  void open(const QString& caption) {
    for (Group& g : groups_) {
      const bool isOpen = g.caption == caption;
      g.header->setChecked(isOpen);
      // isHidden reflects the header's own explicit state, so this works before the window itself
      // is on screen.
      g.body->setVisible(isOpen && !g.header->isHidden());
    }
    open_ = caption;
  }

  // Showing a group reveals its items only if it is the open group; hiding a group hides both its
  // header and its items.
  void setGroupVisible(const QString& caption, bool visible) {
    for (Group& g : groups_)
      if (g.caption == caption) {
        g.header->setVisible(visible);
        // If two groups share a caption, both are changed.
        g.body->setVisible(visible && open_ == caption);
      }
  }

  // Returns false for a caption that no group has.
  bool groupVisible(const QString& caption) const {
    for (const Group& g : groups_)
      if (g.caption == caption) return !g.header->isHidden();
    return false;
  }

  // Empty until open() is called for the first time.
  const QString& openGroup() const { return open_; }

 private:
  struct Group {
    QString caption;
    QPushButton* header;
    QWidget* body;
  };
  std::vector<Group> groups_;
  QString open_;
};

// The maker's text moving from right to left.
class MarqueeLabel : public QWidget {
 public:
  // Every 40 ms the text moves one pixel, which is 25 pixels a second.
  explicit MarqueeLabel(const QString& text, QWidget* parent = nullptr) : QWidget(parent), text_(text) {
    setObjectName(QStringLiteral("Fabricante"));
    setMinimumWidth(260);
    setToolTip(text);
    auto* timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this] {
      // The offset stays at -1 until the first paint sets it, so the text does not move before the
      // widget has a real width.
      if (offset_ < 0) return;
      ++offset_;
      // Wraps once the text's right end has passed the left edge. For example, with a width of 300
      // and a text 200 pixels long, the offset resets after 500, and the text then re-enters from
      // x = 308.
      if (offset_ > width() + fontMetrics().horizontalAdvance(text_)) offset_ = 0;
      update();
    });
    timer->start(40);
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(0x23, 0x46, 0x6e));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // The text starts in view and then runs out to the left.
    if (offset_ < 0) offset_ = width();
    // x = 8 + width - offset, so an offset equal to the width puts the text at the left margin.
    // The 2000-pixel-wide rectangle keeps long text from being clipped.
    p.drawText(QRectF(8 + width() - offset_, 0, 2000, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

 private:
  QString text_;
  int offset_ = -1;
};

// ui_ and wait_ take the window as their parent for the messages and wait indicator they show.
TFrmPrincipalRORUV::TFrmPrincipalRORUV(QWidget* parent) : QMainWindow(parent), ui_(this), wait_(this) {
  setObjectName(QStringLiteral("FrmPrincipalRORUV"));
  // The fallback title is used when the executable's name or date cannot be read.
  setWindowTitle(QString::fromStdString(mainWindowTitle(
      QCoreApplication::applicationFilePath().toStdString(), "QORN 8.0 - MÓDULO TCE-PR")));

  auto* root = new QWidget;
  auto* rows = new QHBoxLayout(root);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);

  // Must run before the next line, because it creates commandPages_.
  buildCommandBar();
  rows->addWidget(commandPages_);

  auto* right = new QWidget;
  auto* rightRows = new QVBoxLayout(right);
  rightRows->setContentsMargins(0, 0, 0, 0);
  rightRows->setSpacing(0);

  auto* band = new QFrame;
  band->setObjectName(QStringLiteral("Topo"));
  band->setStyleSheet(QStringLiteral(
      "QFrame#Topo { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #23466e, stop:1 #3c6a9e); }"
      "QLabel { color: white; }"));
  auto* bandRow = new QHBoxLayout(band);
  bandRow->setContentsMargins(12, 4, 6, 4);
  auto* bandTitle = new QLabel(QStringLiteral("<b>SIM-AM</b> &nbsp;·&nbsp; Módulo TCE-PR &nbsp;·&nbsp; Layout Versão 2013"));
  bandRow->addWidget(bandTitle);
  bandRow->addStretch(1);
  // Sair closes the hosted child when there is one and otherwise asks to quit; see exitClicked.
  SbSair = new QToolButton;
  SbSair->setObjectName(QStringLiteral("SbSair"));
  SbSair->setText(QStringLiteral("Sair"));
  SbSair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  SbSair->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SbSair->setToolTip(QStringLiteral("Fecha a janela aberta ou sai do sistema."));
  SbSair->setStyleSheet(QStringLiteral(
      "QToolButton { color: white; font-weight: bold; padding: 3px 12px; border: 1px solid #7d2020;"
      " border-radius: 3px; background: #b33a3a; }"
      "QToolButton:hover { background: #c94848; }"
      "QToolButton:disabled { color: #d9b3b3; background: #8c5a5a; }"));
  connect(SbSair, &QToolButton::clicked, this, &TFrmPrincipalRORUV::exitClicked);
  bandRow->addWidget(SbSair);
  rightRows->addWidget(band);

  auto* columns = new QHBoxLayout;
  columns->setSpacing(0);
  leftPanel_ = new QFrame;
  leftPanel_->setObjectName(QStringLiteral("PainelEsquerdo"));
  rightPanel_ = new QFrame;
  rightPanel_->setObjectName(QStringLiteral("PainelDireito"));
  // The side panels get their widths in resizeEvent and stay empty.
  for (QWidget* side : {leftPanel_, rightPanel_})
    side->setStyleSheet(QStringLiteral("background: #c9d3de;"));
  // Page order: the start page (centralArea_) first, then childHost_ holding the embedded child.
  centre_ = new QStackedWidget;
  centralArea_ = new QFrame;
  centralArea_->setObjectName(QStringLiteral("AreaCentral"));
  centralArea_->setStyleSheet(QStringLiteral(
      "QFrame#AreaCentral { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #fdfdfd, stop:1 #dfe7f0); }"));
  auto* home = new QVBoxLayout(centralArea_);
  home->addStretch(2);
  auto* name = new QLabel(QStringLiteral("Quirana 2013"));
  name->setAlignment(Qt::AlignCenter);
  name->setStyleSheet(QStringLiteral("font-size: 40px; font-weight: bold; color: #23466e;"));
  auto* sub = new QLabel(QStringLiteral("Módulo TCE-PR · SIM-AM · Layout Versão 2013"));
  sub->setAlignment(Qt::AlignCenter);
  sub->setStyleSheet(QStringLiteral("font-size: 16px; color: #3c6a9e;"));
  auto* tip = new QLabel(QStringLiteral("Escolha um comando na barra à esquerda."));
  tip->setAlignment(Qt::AlignCenter);
  tip->setStyleSheet(QStringLiteral("color: #5b6b7c;"));
  home->addWidget(name);
  home->addWidget(sub);
  home->addSpacing(18);
  home->addWidget(tip);
  home->addStretch(3);
  // openChild adds each child to this host's layout.
  childHost_ = new QWidget;
  childHost_->setObjectName(QStringLiteral("JanelaFilha"));
  auto* hostLayout = new QVBoxLayout(childHost_);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  centre_->addWidget(centralArea_);
  centre_->addWidget(childHost_);
  columns->addWidget(leftPanel_);
  columns->addWidget(centre_, 1);
  columns->addWidget(rightPanel_);
  rightRows->addLayout(columns, 1);
  rows->addWidget(right, 1);
  setCentralWidget(root);

  buildStatusBar();
  setMinimumSize(900, 600);
}

// Deleting the child here keeps this window and its members alive while the child's destruction
// runs childGone.
TFrmPrincipalRORUV::~TFrmPrincipalRORUV() {
  // A child window may still save its settings through the data module.
  delete child_;
}

// Creates commandPages_ with two pages; only the SIM-AM page is ever made current in this window.
void TFrmPrincipalRORUV::buildCommandBar() {
  commandPages_ = new QStackedWidget;
  commandPages_->setObjectName(QStringLiteral("BarraComandos"));
  // A fixed width, so resizeEvent's arithmetic can treat the bar as a constant.
  commandPages_->setFixedWidth(205);

  // "SIM-AM": the only tab in use; the tab headers are not shown.
  auto* simAm = new QWidget;
  simAm->setObjectName(QStringLiteral("SIM-AM"));
  simAm->setStyleSheet(QStringLiteral("QWidget#SIM-AM { background: #dfe7f0; }"));
  auto* simAmLayout = new QVBoxLayout(simAm);
  simAmLayout->setContentsMargins(3, 3, 3, 3);
  barSimAm_ = new CommandGroupBar;
  simAmLayout->addWidget(barSimAm_);
  std::map<QString, QVBoxLayout*> bodies;
  for (const char* group : kGroups)
    bodies[QString::fromUtf8(group)] = static_cast<QVBoxLayout*>(barSimAm_->addGroup(QString::fromUtf8(group))->layout());

  PopLog = new QMenu(this);
  PopLog->setObjectName(QStringLiteral("PopLog"));
  // Each menu entry captures its index into kErrorLogMenu, which showModuleLog uses to find the
  // entry again.
  for (size_t i = 0; i < kErrorLogMenu.size(); ++i) {
    QAction* a = PopLog->addAction(QString::fromUtf8(kErrorLogMenu[i].caption.data(), kErrorLogMenu[i].caption.size()));
    a->setObjectName(QString::fromUtf8(kErrorLogMenu[i].name.data(), kErrorLogMenu[i].name.size()));
    connect(a, &QAction::triggered, this, [this, i] { showModuleLog(static_cast<int>(i)); });
  }

  for (const CommandSpec& definition : kCommands) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromUtf8(definition.name));
    b->setText(captionText(QString::fromUtf8(definition.caption)));
    b->setToolTip(hintFor(definition));
    // The status bar shows only the part of the hint before the first line break.
    b->setStatusTip(hintFor(definition).section(QLatin1Char('\n'), 0, 0));
    // Every picture at the full 24 pixels, so that the captions line up.
    QPixmap picture = style()->standardIcon(definition.icon).pixmap(24, 24);
    if (picture.size() != QSize(24, 24))
      picture = picture.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    b->setIcon(QIcon(picture));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(34);
    // Commands with no action stay disabled and get no connection below.
    b->setEnabled(definition.action != Action::None);
    if (definition.action == Action::GeraArquivos)
      connect(b, &QToolButton::clicked, this, &TFrmPrincipalRORUV::openGeraArquivos);
    if (definition.action == Action::AtualizaViewliq)
      connect(b, &QToolButton::clicked, this, &TFrmPrincipalRORUV::openAtualizaViewliq);
    if (definition.action == Action::Trava)
      connect(b, &QToolButton::clicked, this, &TFrmPrincipalRORUV::openTrava);
    if (definition.action == Action::Inconsistencia)
      connect(b, &QToolButton::clicked, this, &TFrmPrincipalRORUV::openInconsistencia);
    if (definition.action == Action::EmpenhosWeb)
      connect(b, &QToolButton::clicked, this, &TFrmPrincipalRORUV::openEmpenhosWeb);
    if (definition.action == Action::SeqGerencia)
      connect(b, &QToolButton::clicked, this, &TFrmPrincipalRORUV::openSeqGerencia);
    if (definition.action == Action::CaminhoNotas)
      connect(b, &QToolButton::clicked, this, &TFrmPrincipalRORUV::openCaminhoNotas);
    if (definition.action == Action::Register)
      connect(b, &QToolButton::clicked, this, [this, name = b->objectName()] { openRegister(name); });
    if (definition.action == Action::LogMenu)
      connect(b, &QToolButton::clicked, this, [this, b] {
        // The menu pops up just below the button, shifted right by the button's own x position
        // plus 100 pixels.
        PopLog->popup(b->mapToGlobal(QPoint(b->x() + 100, b->height())));
      });
    // Looked up by group text; see kGroups for why the texts must match.
    bodies[QString::fromUtf8(definition.group)]->addWidget(b);
    // Keyed by object name, so a repeated name would leave only the last button findable.
    commands_[b->objectName()] = b;
  }
  // Replaces the table caption with two lines for this button.
  command(QStringLiteral("SmRelacionarFonte"))->setText(QStringLiteral("Relacionar\nFontes"));
  // Shown once the open year is known.
  for (const char* name : kYear2013Commands) command(QString::fromUtf8(name))->hide();
  command(QStringLiteral("SmFolhaEmpenho"))->hide();
  // The payroll group starts hidden, and firstShow shows it only when the open year asks for it.
  barSimAm_->setGroupVisible(QStringLiteral("Módulo Folha"), false);

  // "SIM-PCA" (annual accounts): kept hidden, its commands not in use.
  auto* simPca = new QWidget;
  simPca->setObjectName(QStringLiteral("SIM-PCA"));
  auto* pcaLayout = new QVBoxLayout(simPca);
  for (const auto& [name, caption] : {std::pair{"SbGeradorPCA", "Gerador TXT"}, std::pair{"SbLogPCA", "Log de Erros"}}) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromUtf8(name));
    b->setText(QString::fromUtf8(caption));
    // Each of these buttons only shows an information message.
    connect(b, &QToolButton::clicked, this, [this] { ui_.show({"Atenção", "Em Desenvolvimento!", Icon::Information}); });
    pcaLayout->addWidget(b);
  }
  auto* entidadesPca = new QToolButton;
  entidadesPca->setObjectName(QStringLiteral("SbEntidadesPCA"));
  entidadesPca->setText(QStringLiteral("Entidades"));
  entidadesPca->setToolTip(QString::fromUtf8(kNotYet));
  entidadesPca->setEnabled(false);
  pcaLayout->addWidget(entidadesPca);
  auto* travaPca = new QToolButton;
  travaPca->setObjectName(QStringLiteral("SbTravaPCA"));
  travaPca->setText(QStringLiteral("Trava   Sistema"));
  // Opens the same lock dialog as the Trava command on the SIM-AM page.
  connect(travaPca, &QToolButton::clicked, this, &TFrmPrincipalRORUV::openTrava);
  pcaLayout->addWidget(travaPca);
  pcaLayout->addStretch(1);

  commandPages_->addWidget(simAm);
  commandPages_->addWidget(simPca);
  // The SIM-PCA page is added but never made current here, so its buttons are not reached from the
  // UI.
  commandPages_->setCurrentWidget(simAm);
}

void TFrmPrincipalRORUV::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  maker_ = new MarqueeLabel(QStringLiteral("Quirana 2013 – Módulo TCE-PR"));
  clock_ = new QLabel;
  clock_->setObjectName(QStringLiteral("Relogio"));
  year_ = new QLabel(QStringLiteral("EXERC:"));
  year_->setObjectName(QStringLiteral("Exercicio"));
  client_ = new QLabel;
  client_->setObjectName(QStringLiteral("Cliente"));
  version_ = new QLabel(QStringLiteral("VRS: ") + QString::fromStdString(GetBuildInfo()));
  version_->setObjectName(QStringLiteral("Versao"));
  layout_ = new QLabel(QStringLiteral("   Layout Versão 2013"));
  layout_->setObjectName(QStringLiteral("Layout"));
  // A normal (non-permanent) widget is covered by temporary messages such as status tips; the
  // permanent panes on the right stay visible.
  bar->addWidget(maker_, 2);
  for (QLabel* pane : {clock_, year_, client_, version_, layout_}) {
    pane->setFrameShape(QFrame::StyledPanel);
    pane->setContentsMargins(6, 0, 6, 0);
  }
  bar->addPermanentWidget(clock_);
  bar->addPermanentWidget(year_);
  // The client pane takes the spare width among the permanent panes.
  bar->addPermanentWidget(client_, 1);
  bar->addPermanentWidget(version_);
  bar->addPermanentWidget(layout_);
  auto tick = [this] { clock_->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))); };
  // Called once immediately, so the clock is not blank during its first second.
  tick();
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, tick);
  timer->start(1000);
}

// The data module is not owned. main sets it before the window is shown, so firstShow already
// finds it.
void TFrmPrincipalRORUV::setDataModule(TDM* dm) { dm_ = dm; }

// Returns null for a name with no button.
QToolButton* TFrmPrincipalRORUV::command(const QString& name) const {
  const auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : it->second;
}

bool TFrmPrincipalRORUV::groupVisible(const QString& caption) const { return barSimAm_->groupVisible(caption); }

QString TFrmPrincipalRORUV::openGroup() const { return barSimAm_->openGroup(); }

// Reports the width that resizeEvent gave to the side panels.
int TFrmPrincipalRORUV::sidePanelWidth() const { return leftPanel_->width(); }

void TFrmPrincipalRORUV::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // showEvent runs again on every re-show, for example after the window is restored from
  // minimised; only the first one starts the checks.
  if (shown_) return;
  shown_ = true;
  // The window paints first; the database opens right after.
  QTimer::singleShot(0, this, &TFrmPrincipalRORUV::firstShow);
}

void TFrmPrincipalRORUV::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Centres a 1024-pixel span. For example, a width of 1366 gives round(342 / 2) = 171 per side,
  // and any width up to 1024 gives 0.
  const int side = std::max(0, qRound((width() - 1024) / 2.0));
  leftPanel_->setFixedWidth(side);
  rightPanel_->setFixedWidth(side);
}

void TFrmPrincipalRORUV::firstShow() {
  barSimAm_->open(QStringLiteral("Gerador - SIMAM"));
  // Replaces the table caption at first show with two trimmed lines.
  command(QStringLiteral("SmAtualizaViewliq"))->setText(captionText(QStringLiteral("  Atualizar Seq.  \n  Arquivos     ")));
  if (dm_) {
    try {
      // Read before the checks so the status bar shows the year and client even when a check later
      // fails.
      const InstallationRecord record = openInstallationRecord(*dm_);
      year_->setText(QStringLiteral("EXERC:") + QString::fromStdString(record.MEXER));
      client_->setText(QString::fromStdString(record.CLNT1));
      const StartChecks checks = runStartChecks(*dm_, record.MEXER, ui_, wait_);
      // A year other than 2013 keeps these commands hidden; a year of 2014 is the only one that
      // shows the payroll command and its group.
      for (const char* name : kYear2013Commands) command(QString::fromUtf8(name))->setVisible(checks.commands.year2013);
      command(QStringLiteral("SmFolhaEmpenho"))->setVisible(checks.commands.payroll);
      barSimAm_->setGroupVisible(QStringLiteral("Módulo Folha"), checks.commands.payroll);
    } catch (const FatalError& e) {
      // Handlers are tried in order, so FatalError is matched here before the general handler
      // below.
      ui_.show(e.message);
      // Quitting is queued so it takes effect after this handler has finished.
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    } catch (const std::exception& e) {
      // The lambda lets the error handler read the maintenance lock only when it needs to.
      Tratar_Erro(e.what(), [this] { return dm_->readMaintenanceLock(); }).show(ui_);
    }
  }
  // Emitted on every path, including when no data module is set and after either kind of error.
  emit firstShowDone();
}

void TFrmPrincipalRORUV::exitClicked() {
  // With a child open, Sair only closes that child; the confirmation appears only when no child is
  // open.
  if (child_) {
    child_->close();
    return;
  }
  QMessageBox box(QMessageBox::Question, QStringLiteral("Atenção"), QStringLiteral("Deseja sair do Sistema?"),
                  QMessageBox::NoButton, this);
  QPushButton* yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
  box.setDefaultButton(no);
  // Making "Não" both the default and the escape button means Enter or Esc keeps the program
  // running.
  box.setEscapeButton(no);
  box.exec();
  // close() goes through closeEvent, which can still postpone the exit while a package runs.
  if (box.clickedButton() == yes) close();
}

void TFrmPrincipalRORUV::closeEvent(QCloseEvent* event) {
  // A child window that is running a package first cancels it, and the
  // program ends when the run has ended.
  if (child_ && !child_->close()) {
    // openGeraArquivos reads this flag when the run ends and closes the window then.
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// Replaces any current child with the new one; the window takes ownership and hosts it in the
// central stack.
void TFrmPrincipalRORUV::openChild(QWidget* child) {
  centralArea_->hide();
  if (child_) {
    child_->close();
    // The old child is destroyed now rather than later, so only the new child remains in the host
    // layout.
    delete child_;
  }
  // Updates are paused so the host is repainted only after the new child is in place.
  setUpdatesEnabled(false);
  child->setParent(childHost_);
  // Closing the child destroys it, and its destroyed signal brings the start page back.
  child->setAttribute(Qt::WA_DeleteOnClose);
  childHost_->layout()->addWidget(child);
  child_ = child;
  connect(child, &QObject::destroyed, this, [this, child] { childGone(child); });
  centre_->setCurrentWidget(childHost_);
  child->show();
  setUpdatesEnabled(true);
}

// For example, when child A is replaced by B, A's destruction finds child_ holding B and returns,
// so B stays in view.
void TFrmPrincipalRORUV::childGone(QObject* gone) {
  // The signal comes from the widget's own destructor, while the guarded
  // pointer may still hold it; only a newer child keeps the start page away.
  if (child_ && child_ != gone) return;
  centralArea_->show();
  centre_->setCurrentWidget(centralArea_);
}

void TFrmPrincipalRORUV::setCommandBarEnabled(bool enabled) {
  // Disables both the whole command bar and Sair while a package runs, so no other command can
  // start during the run.
  commandPages_->setEnabled(enabled);
  SbSair->setEnabled(enabled);
}

void TFrmPrincipalRORUV::openGeraArquivos() {
  if (!dm_) return;
  auto* window = new TFrmGeraArquivos(*dm_, records::writerTable());
  // Fires on each start and end of a run. Once a run has ended, the folder is remembered for the
  // log report and a pending close is carried out.
  connect(window, &TFrmGeraArquivos::runningChanged, this, [this, window](bool running) {
    setCommandBarEnabled(!running);
    if (!running) lastPackageFolder_ = window->EdPasta->text().trimmed();
    if (!running && closeAfterRun_) QTimer::singleShot(0, this, &QWidget::close);
  });
  openChild(window);
}

void TFrmPrincipalRORUV::openEmpenhosWeb() {
  if (!dm_) return;
  // Modal on the stack: exec blocks until the dialog is closed, and the dialog is destroyed when
  // this method returns.
  TFrmEmpenhosWeb window(*dm_, this);
  window.resize(1000, 680);
  window.exec();
}

void TFrmPrincipalRORUV::openTrava() {
  if (!dm_) return;
  TFrmTrava trava(*dm_, this);
  trava.exec();
}

void TFrmPrincipalRORUV::openInconsistencia() {
  if (!dm_) return;
  TFrmInconsistencia dialog(*dm_, this);
  centreOverParent(&dialog);
  dialog.exec();
}

void TFrmPrincipalRORUV::openSeqGerencia() {
  if (!dm_) return;
  TFrmSeqGerencia window(*dm_, this);
  centreOverParent(&window);
  window.exec();
}

void TFrmPrincipalRORUV::openAtualizaViewliq() {
  if (!dm_) return;
  // Created on the heap and shown without blocking; application modality still keeps the other
  // windows from receiving input.
  auto* window = new TFrmAtualizaViewliq(*dm_, this);
  window->setWindowFlag(Qt::Window);
  window->setWindowModality(Qt::ApplicationModal);
  window->setAttribute(Qt::WA_DeleteOnClose);
  centreOverParent(window);
  window->show();
}

void TFrmPrincipalRORUV::openCaminhoNotas() {
  if (!dm_) return;
  // Receives only the configuration, not the data module.
  TfrmCaminhoNotas dialog(dm_->config(), this);
  dialog.exec();
}

// SmPessoaAM and SmOrgaoOficial are embedded as the child; three other names open as separate
// application-modal windows; any other name does nothing. Every Register command in kCommands has
// a branch here.
void TFrmPrincipalRORUV::openRegister(const QString& name) {
  if (!dm_) return;
  if (name == QStringLiteral("SmPessoaAM")) return openChild(new TFrmPessoaAM(*dm_));
  if (name == QStringLiteral("SmOrgaoOficial")) return openChild(new TFrmOrgaoOficial(*dm_));
  QWidget* window = nullptr;
  if (name == QStringLiteral("SmRelacionarFonte")) {
    window = new TFrmRelacionarFonte(*dm_, this);
    window->resize(1000, 620);
  } else if (name == QStringLiteral("SmLeiAto")) {
    window = new TFrmLeiAto(*dm_, this);
    window->resize(1200, 640);
  } else if (name == QStringLiteral("SmRelacMedida")) {
    window = new TFrmRelacMedida(*dm_, this);
    window->resize(640, 520);
  }
  if (!window) return;
  window->setWindowFlag(Qt::Window);
  window->setWindowModality(Qt::ApplicationModal);
  window->setAttribute(Qt::WA_DeleteOnClose);
  centreOverParent(window);
  window->show();
}

void TFrmPrincipalRORUV::showModuleLog(int item) {
  if (!dm_) return;
  // item is the index that buildCommandBar captured when it built the menu.
  const ErrorLogMenuItem& entry = kErrorLogMenu[static_cast<size_t>(item)];
  const auto module = findLogModule(entry.module);
  // The log is searched for in the "D" folder of the configuration, with the file name matched
  // without regard to letter case.
  const std::filesystem::path file = findFileNoCase(utf8Path(dm_->config().CaminhoDB("D")), module->logFile());
  std::error_code ec;
  // A missing log only shows a message; no report is opened.
  if (!std::filesystem::is_regular_file(file, ec)) {
    ui_.show({"Atenção", "Arquivo de Log não Econtrado!", Icon::Error});
    return;
  }
  try {
    // The loaded log stays in CdsLogErros_ after this method returns and is what the preview
    // shows.
    CdsLogErros_.load(file);
  } catch (const std::exception& e) {
    ui_.show({"Erro", e.what(), Icon::Error});
    return;
  }
  LogReportHeader header;
  try {
    const db::Dataset cliente = dm_->CdsCliente();
    if (!cliente.empty()) {
      header.CLNT1 = QString::fromStdString(cliente.at(0, "CLNT1").asString());
      header.ENDERE = QString::fromStdString(cliente.at(0, "ENDERE").asString());
      header.CGC = QString::fromStdString(cliente.at(0, "CGC").asString());
    }
    const db::Dataset logo = dm_->CdsLogo();
    if (!logo.empty()) {
      // The logo column is read as raw bytes through a string and copied unchanged into the
      // header.
      const std::string bytes = logo.at(0, "LOGO").asString();
      header.LOGO = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
  } catch (const std::exception&) {
    // Without the database the report still shows the log, with a blank
    // installation header.
  }
  // The PDF goes by default beside the package it reports on: the last one
  // generated here, else the packages' root folder.
  QString pdfFolder = lastPackageFolder_;
  // For example, before any package has been generated here, lastPackageFolder_ is empty, so the
  // server folder is used if it exists.
  if (pdfFolder.isEmpty() || !QFileInfo(pdfFolder).isDir()) pdfFolder = QString::fromStdString(dm_->VarLocalServidor);
  // The last fallback is the "D" folder, where the log itself was found.
  if (!QFileInfo(pdfFolder).isDir()) pdfFolder = QString::fromStdString(dm_->config().CaminhoDB("D"));
  // The report is shown with this window as its parent.
  previewLogReport(CdsLogErros_, header, pdfFolder, this);
}

}  // namespace quirana
