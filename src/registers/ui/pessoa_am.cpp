/*
 * Builds a two-tab people window. The first tab is a MaintenanceFrame over PR_PESSOAAM; the second
 * is a staging grid filled from a chosen import origin, whose marked rows are copied into the
 * register. The shared state is staging_, its model stagingModel_, duplicates_ and loadedOrigin_.
 * loadOrigin fills staging_ and sets loadedOrigin_, and searchStaging filters it. The tick-all box
 * and grid clicks mark rows, and importMarked hands the marked rows to Cadastro's rows, clearing
 * the staging once the user confirms. loadedOrigin_ is -1 whenever no usable load exists, and
 * importMarked then does nothing.
 */
#include "registers/ui/pessoa_am.hpp"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include "common/wait_indicator.hpp"
#include "registers/ui/loc_pessoa_am.hpp"

namespace quirana {

namespace {

// The 27 two-letter codes fed to CbUF, each used as both the stored value and the shown text.
const char* const kStates[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                               "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Stored "S"/"N" values shown as Sim/Não, shared by every yes/no combo on the register tab.
const std::vector<std::pair<QString, QString>> kSimNao = {{QStringLiteral("S"), QStringLiteral("Sim")},
                                                           {QStringLiteral("N"), QStringLiteral("Não")}};

// The legend's icon of each analysis mark.
QStyle::StandardPixmap markIcon(const std::string& mark) {
  // "D" maps to the critical icon and "B" to the warning icon; any other mark, "I" included, gets
  // the information icon. The grid and the legend both use this function, so their icons always
  // match.
  if (mark == "D") return QStyle::SP_MessageBoxCritical;
  if (mark == "B") return QStyle::SP_MessageBoxWarning;
  return QStyle::SP_MessageBoxInformation;
}

}  // namespace

TFrmPessoaAM::TFrmPessoaAM(TDM& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), staging_("", registers::stagingColumns()) {
  setObjectName(QStringLiteral("TFrmPessoaAM"));
  setWindowTitle(QStringLiteral("Pessoas"));
  auto* layout = new QVBoxLayout(this);
  Paginas = new QTabWidget;
  layout->addWidget(Paginas);

  Cadastro = new MaintenanceFrame(dm, registers::pessoaAMColumns(), "PR_PESSOAAM", registers::pessoaAMSettings(dm),
                                  QStringLiteral("CADASTRO DAS PESSOAS NÃO JURISDICIONADAS DO TCE"), FrameKind::Form);
  Cadastro->setWindowToClose(this);
  Cadastro->grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CbTipoDoc = new QComboBox;
  Cadastro->bind(CbTipoDoc, "TIPODOC",
                 {{QStringLiteral("2"), QStringLiteral("2 - CPF")},
                  {QStringLiteral("3"), QStringLiteral("3 - CNPJ")},
                  {QStringLiteral("4"), QStringLiteral("4 - Outros")}},
                 QStringLiteral("Tipo Doc."), 0, 0);
  EdDoc = new QLineEdit;
  EdDoc->setMaxLength(18);
  EdDoc->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EdDoc));
  Cadastro->bind(EdDoc, "DOC", QStringLiteral("Documento"), 0, 1);
  EdNome = new QLineEdit;
  EdNome->setMaxLength(100);
  Cadastro->bind(EdNome, "NOME", QStringLiteral("Nome"), 0, 2, 3);
  EdEndereco = new QLineEdit;
  EdEndereco->setMaxLength(250);
  Cadastro->bind(EdEndereco, "ENDERECO", QStringLiteral("Endereço"), 1, 0, 3);
  CbUF = new QComboBox;
  std::vector<std::pair<QString, QString>> states;
  for (const char* uf : kStates) states.emplace_back(QString::fromLatin1(uf), QString::fromLatin1(uf));
  Cadastro->bind(CbUF, "UF", states, QStringLiteral("UF"), 1, 3);
  EdCEP = new QLineEdit;
  EdCEP->setMaxLength(9);
  Cadastro->bind(EdCEP, "CEP", QStringLiteral("CEP"), 1, 4);
  CbIBGE = new QComboBox;
  // The city combo is bound with no items; fillCities fills it for the current state.
  Cadastro->bind(CbIBGE, "IBGE", {}, QStringLiteral("Selecione o Código da Cidade de Acordo com a Tabela do IBGE "), 2, 0,
                 3);
  CbFolha = new QComboBox;
  Cadastro->bind(CbFolha, "FOLHA_INCORP", kSimNao, QStringLiteral("Origem Folha"), 2, 3);
  // The sending columns are shown, never edited here.
  auto* enviado = new QComboBox;
  Cadastro->bind(enviado, "ENVIADO", kSimNao, QStringLiteral("Gerado p/ TCE"), 3, 0);
  auto* excluido = new QComboBox;
  Cadastro->bind(excluido, "EXCLUIDO_SIMAM", kSimNao, QStringLiteral("Excluído SIM-AM"), 3, 1);
  auto* dtEnvio = new QLineEdit;
  Cadastro->bind(dtEnvio, "DTENVIO", QStringLiteral("Data gerado p/ TCE"), 3, 2);
  // The three sending columns are taken out of the frame's states and disabled together.
  for (QWidget* w : std::initializer_list<QWidget*>{enviado, excluido, dtEnvio}) {
    Cadastro->keepOutOfStates(w);
    w->setEnabled(false);
  }
  BtnLocalizar = Cadastro->addButton(QStringLiteral("&Localizar"), true);
  connect(BtnLocalizar, &QPushButton::clicked, this, &TFrmPessoaAM::find);
  // Each time the register's current row changes, the city list is rebuilt for that row's state.
  Cadastro->onRowChanged = [this] { fillCities(); };
  // When a state is picked, the shown city code is remembered and reselected after the refill. If
  // that city is not in the new state's list, findData gives -1 and the combo is left with no
  // selection.
  connect(CbUF, &QComboBox::activated, this, [this] {
    const QString city = CbIBGE->currentData().toString();
    fillCities();
    CbIBGE->setCurrentIndex(CbIBGE->findData(city));
  });
  Paginas->addTab(Cadastro, QStringLiteral("Cadastro de Pessoas"));
  Paginas->addTab(buildImportPage(), QStringLiteral("Opções de Importação"));
  // By default the look-up runs modally, and only Accepted counts as a confirm.
  locate = [](TFrmLocPessoaAM& dialog) { return dialog.exec() == QDialog::Accepted; };
  Cadastro->open();
}

// Copies the style and font of Cadastro's heading, so it must run after Cadastro is built.
QWidget* TFrmPessoaAM::buildImportPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* heading = new QLabel(QStringLiteral("ATUALIZAÇÃO DE CADASTRO DE PESSOAS"));
  heading->setAlignment(Qt::AlignCenter);
  heading->setStyleSheet(Cadastro->heading->styleSheet());
  heading->setFont(Cadastro->heading->font());
  layout->addWidget(heading);

  auto* top = new QHBoxLayout;
  auto* origins = new QGroupBox(QStringLiteral("Opções de Cadastros do QORN"));
  auto* og = new QGridLayout(origins);
  Origens = new QButtonGroup(this);
  const auto& list = registers::importOrigins();
  // Each radio button's id is its index in importOrigins, which lets loadOrigin index the list
  // directly. The buttons are laid out in columns of three: i = 4 lands on row 1, column 1.
  for (size_t i = 0; i < list.size(); ++i) {
    auto* r = new QRadioButton(QString::fromStdString(list[i].caption));
    Origens->addButton(r, static_cast<int>(i));
    og->addWidget(r, static_cast<int>(i % 3), static_cast<int>(i / 3));
  }
  top->addWidget(origins, 1);
  auto* actions = new QVBoxLayout;
  BtnCarregar = new QPushButton(QStringLiteral("&Carregar Dados"));
  BtnCarregar->setToolTip(QStringLiteral("Carregar no grid os registros da tabela selecionada"));
  actions->addWidget(BtnCarregar);
  auto* search = new QGroupBox(QStringLiteral("Pesquisa de Pessoas"));
  auto* sg = new QGridLayout(search);
  EdPesqDoc = new QLineEdit;
  EdPesqNome = new QLineEdit;
  BtnLimpar = new QPushButton(QStringLiteral("Limpar"));
  sg->addWidget(new QLabel(QStringLiteral("Documento")), 0, 0);
  sg->addWidget(new QLabel(QStringLiteral("Nome")), 0, 1);
  sg->addWidget(EdPesqDoc, 1, 0);
  sg->addWidget(EdPesqNome, 1, 1);
  sg->addWidget(BtnLimpar, 1, 2);
  sg->setColumnStretch(1, 1);
  top->addLayout(actions);
  top->addWidget(search, 1);
  layout->addLayout(top);
  CkTodos = new QCheckBox(QStringLiteral("Marcar/Desmarcar Todos"));
  layout->addWidget(CkTodos);

  stagingModel_ = new RecordSetModel(staging_, this);
  // For the PROBLEMA column, display text is blanked so the mark letter never shows, and the
  // decoration is the mark's icon when a mark exists. Every other column gets an invalid QVariant
  // and falls back to the model's common rules.
  stagingModel_->extraData = [this](size_t row, const registers::Column& c, int role) -> QVariant {
    if (c.name != "PROBLEMA") return {};
    const std::string mark = staging_.text(row, "PROBLEMA");
    if (role == Qt::DisplayRole) return QString();
    if (role == Qt::DecorationRole && !mark.empty()) return style()->standardIcon(markIcon(mark));
    return {};
  };
  GridImp = new RegisterGrid(stagingModel_);
  GridImp->setObjectName(QStringLiteral("GridImp"));
  GridImp->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Before a flag toggles, registers::importRefusal may return a message. In that case the message
  // is shown and the click changes nothing.
  GridImp->beforeToggle = [this](size_t row, const std::string&) {
    if (const auto refusal = registers::importRefusal(staging_, row)) {
      Cadastro->ui().show(*refusal);
      return false;
    }
    return true;
  };
  layout->addWidget(GridImp, 1);

  auto* bottom = new QHBoxLayout;
  // The legend lists the same three marks the PROBLEMA column can carry, each with its markIcon.
  const std::pair<const char*, const char*> legend[] = {{"D", "Tipo e Documento duplicados."},
                                                        {"B", "Registro com campo em branco."},
                                                        {"I", "Registro com CPF/CNPJ inválido."}};
  for (const auto& [mark, text] : legend) {
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(markIcon(mark)).pixmap(16, 16));
    bottom->addWidget(icon);
    bottom->addWidget(new QLabel(QString::fromUtf8(text)));
    bottom->addSpacing(12);
  }
  bottom->addStretch(1);
  BtnImportar = new QPushButton(QStringLiteral("&Importar"));
  auto* fechar = new QPushButton(QStringLiteral("Fechar"));
  bottom->addWidget(BtnImportar);
  bottom->addWidget(fechar);
  layout->addLayout(bottom);

  // Picking an origin reloads it with duplicates_ cleared, while Carregar reloads the checked
  // origin and keeps duplicates_.
  connect(Origens, &QButtonGroup::idClicked, this, [this] { loadOrigin(false); });
  connect(BtnCarregar, &QPushButton::clicked, this, [this] { loadOrigin(true); });
  connect(EdPesqDoc, &QLineEdit::textChanged, this, &TFrmPessoaAM::searchStaging);
  connect(EdPesqNome, &QLineEdit::textChanged, this, &TFrmPessoaAM::searchStaging);
  connect(BtnLimpar, &QPushButton::clicked, this, [this] {
    EdPesqDoc->clear();
    EdPesqNome->clear();
  });
  // With an empty staging set this does nothing. Otherwise it marks or unmarks every row, passing
  // duplicates_ to markAllForImport, under a wait indicator.
  connect(CkTodos, &QCheckBox::clicked, this, [this](bool ticked) {
    if (staging_.empty()) return;
    WaitScope wait(&wait_, "Aguarde!", "Marcando/Desmarcando Registros.", 0);
    registers::markAllForImport(staging_, duplicates_, ticked);
    stagingModel_->reload();
  });
  connect(BtnImportar, &QPushButton::clicked, this, &TFrmPessoaAM::importMarked);
  connect(fechar, &QPushButton::clicked, this, &QWidget::close);
  return page;
}

// The state comes from CbUF; when none is chosen, the EST of the first CdsCliente row is used
// instead. A database error is reported and leaves whatever cities were added before it.
void TFrmPessoaAM::fillCities() {
  CbIBGE->clear();
  std::string uf = CbUF->currentData().toString().toStdString();
  try {
    if (uf.empty()) {
      const db::Dataset client = dm_.CdsCliente();
      if (!client.empty()) uf = client.at(0, "EST").asString();
    }
    const db::Dataset cities = registers::cidadesIBGE(dm_.Conexao(), uf);
    for (size_t r = 0; r < cities.size(); ++r)
      CbIBGE->addItem(QString::fromStdString(cities.at(r, "NOMECIDADE").asString() + " - " +
                                             cities.at(r, "CODIGO").asString()),
                      QString::fromStdString(std::string(cities.at(r, "CODIGO").asString())));
  } catch (const db::Error& e) {
    Cadastro->engine().report(e.what());
  }
  const std::optional<size_t> row = Cadastro->row();
  // Reselects the current row's IBGE code. With no row, or a code missing from the list, the combo
  // ends with no selection (-1).
  CbIBGE->setCurrentIndex(row ? CbIBGE->findData(QString::fromStdString(Cadastro->rows().text(*row, "IBGE"))) : -1);
}

void TFrmPessoaAM::loadOrigin(bool keepDuplicates) {
  const int chosen = Origens->checkedId();
  // With no origin checked, nothing is loaded.
  if (chosen < 0) return;
  if (!keepDuplicates) duplicates_.clear();
  const registers::ImportOrigin& origin = registers::importOrigins()[static_cast<size_t>(chosen)];
  // The register is opened again before each load.
  Cadastro->open();
  try {
    WaitScope wait(&wait_, "Aguarde!", "Analisando inconsistência de duplicidade de documento.", 0);
    registers::loadOrigin(dm_.Conexao(), origin, staging_, duplicates_);
    loadedOrigin_ = chosen;
  } catch (const db::Error& e) {
    staging_.clear();
    loadedOrigin_ = -1;
    Cadastro->engine().report(e.what());
    Cadastro->ui().show({"Erro", "Não foi possível carregar os dados de \"" + origin.caption + "\".", Icon::Error});
  }
  stagingModel_->reload();
  // A load that succeeded but found nothing is announced and also resets loadedOrigin_.
  if (loadedOrigin_ >= 0 && staging_.empty()) {
    Cadastro->ui().show({"Aviso", "Não existe registro para importação.", Icon::Information});
    loadedOrigin_ = -1;
  }
}

// The name term matches anywhere in NOME, while the document term matches only the start of
// CNPJCREDOR; both boxes call this on every keystroke.
void TFrmPessoaAM::searchStaging() {
  registers::Filter f;
  registers::addTerm(f, "NOME", registers::Term::Kind::Contains, EdPesqNome->text().toStdString());
  registers::addTerm(f, "CNPJCREDOR", registers::Term::Kind::Prefix, EdPesqDoc->text().toStdString());
  staging_.setFilter(std::move(f));
  stagingModel_->reload();
}

// Does nothing without a successful load, and passes the loaded origin's code to stageImport.
void TFrmPessoaAM::importMarked() {
  if (loadedOrigin_ < 0) return;
  const registers::ImportOrigin& origin = registers::importOrigins()[static_cast<size_t>(loadedOrigin_)];
  Cadastro->open();
  size_t added = 0;
  {
    WaitScope wait(&wait_, "Aguarde!", "Importando Registros.", 0);
    // stageImport writes the marked staging rows into Cadastro's rows and returns how many it
    // added.
    added = registers::stageImport(staging_, origin.code, Cadastro->rows());
  }
  if (added == 0) {
    Cadastro->ui().show({"Aviso", "Nenhum registro marcado para importação.", Icon::Information});
    return;
  }
  if (!Cadastro->engine().confirm()) {
    // Nothing was stored; the marks stay for another try.
    Cadastro->doCancel();
    return;
  }
  // After a confirm, the frame is cancelled, the search boxes are cleared and the staging is
  // emptied, so the import page starts again from no load.
  Cadastro->doCancel();
  EdPesqDoc->clear();
  EdPesqNome->clear();
  staging_.clear();
  stagingModel_->reload();
  loadedOrigin_ = -1;
}

// Refuses on an empty register. Otherwise the row whose TIPODOC and DOC both equal the chosen pair
// is selected; if none matches, the selection stays as it was.
void TFrmPessoaAM::find() {
  if (Cadastro->rows().empty()) {
    Cadastro->ui().show({"Aviso", "Não existe registro para localizar!", Icon::Warning});
    return;
  }
  TFrmLocPessoaAM dialog(dm_, this);
  if (!locate(dialog) || !dialog.chosen()) return;
  if (const auto row = Cadastro->rows().find({"TIPODOC", "DOC"}, {dialog.chosenText("TIPODOC"), dialog.chosenText("DOC")}))
    Cadastro->grid->selectRow(*row);
}

}  // namespace quirana
