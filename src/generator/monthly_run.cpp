#include "generator/monthly_run.hpp"

#include <fmt/format.h>

#include "common/build_info.hpp"
#include "common/date.hpp"
#include "common/field_formatter.hpp"
#include "common/text.hpp"
#include "generator/catalog.hpp"
#include "generator/entities.hpp"
#include "validation/tmsg.hpp"

namespace quirana::generator {
namespace {

// Run-state values go into the writers' SQL text as the court's queries are
// written; each is checked here so that none can change what a query does.
void requireDigits(const std::string& value, const char* what) {
  if (!allDigits(value))
    throw std::runtime_error(fmt::format("Valor inválido para {} no banco de dados: \"{}\"", what, value));
}

}  // namespace

const std::vector<std::string>& monthItems() {
  static const std::vector<std::string> items = {
      "01 - Janeiro ", "02 - Fevereiro", "03 - Março ",    "04 - Abril",     "05 - Maio ",     "06 - Junho",
      "07 - Julho ",   "08 -  Agosto",   "09 - Setembro ", "10 - Outubro ", "11 - Novembro ", "12 - Dezembro"};
  return items;
}

std::string automaticFolder(const std::string& VarLocalServidor, const std::string& entidade, const std::string& Mexer,
                            int month, char separator) {
  return VarLocalServidor + entidade + separator + Ret("N", Mexer, 4) + fmt::format("{:02}", month) + separator;
}

// The current output file and everything that belongs to it until it closes.
class MonthlyRun::OutputFile {
 public:
  OutputFile(const std::filesystem::path& path, FileCalls& calls, FileRow r) : file(path, calls), row(std::move(r)) {}
  RecordFile file;
  FileRow row;
  bool errors = false;
  bool records = false;
  size_t done = 0;
  size_t total = 1;
  std::optional<db::Transaction> marks;
  // Marks waiting to be sent as one block (see markSent).
  std::string markSql;
  db::Params markLead;
  db::Params markKeys;
};

MonthlyRun::MonthlyRun(TDM& dm, UserInterface& ui, RunObserver& observer, const WriterTable& writers)
    : dm_(dm), ui_(ui), summary_(observer), observer_(summary_), writers_(writers) {}

MonthlyRun::~MonthlyRun() = default;

void MonthlyRun::cancel() {
  state_.PararProgresso = true;
  dm_.cancelOperation();
}

bool MonthlyRun::prepare(const RunRequest& request) {
  db::Connection& db = dm_.Conexao();
  state_.REENVIO = request.REENVIO;
  state_.Abertura = request.Abertura;
  state_.Encerramento = request.Encerramento;
  state_.ExisteErro = false;
  CdsLeiAto_.reset();

  const db::Dataset cliente = dm_.CdsCliente();
  state_.Mexer = cliente.empty() ? std::string() : cliente.at(0, "MEXER").asString();
  requireDigits(state_.Mexer, "o exercício (MEXER)");

  const std::string_view entity = trimBlanks(request.entidade);
  if (entity.empty()) {
    ui_.show({request.periodo ? "Aviso" : "Atenção", "Selecione uma Entidade.", Icon::Warning});
    return false;
  }
  requireDigits(std::string(entity), "a entidade");
  // A number the register cannot hold finds no entity.
  const std::string number = registerNumber(entity);
  state_.entidade = std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number;

  const db::Dataset empresas = dm_.CdsEmpresa();
  const long row = number.empty() ? -1 : empresas.find({"EMPRESA"}, {number});
  state_.IDPESSOA = row < 0 ? std::string() : std::string(trimBlanks(empresas.at(row, "CODAUDESP").asString()));
  if (state_.IDPESSOA.empty()) {
    ui_.show({"Atenção", "Entidade não possui Código do Órgão do TCE cadastrado no sistema", Icon::Warning});
    return false;
  }
  requireDigits(state_.IDPESSOA, "o código do TCE da entidade (CODAUDESP)");
  state_.periodo = request.periodo;
  steps_ = request.steps ? request.steps : &moduleSteps();
  const int month = request.periodo ? request.periodo->INI.month : request.month;
  if (month < 1 || month > 12) throw std::runtime_error("Mês de referência inválido");
  state_.Mes = fmt::format("'{:02}'", month);
  state_.CbMes = fmt::format("{:02}", month);
  state_.TIPO_IDPESSOA = std::string(trimBlanks(empresas.at(row, "TIPO").asString()));
  state_.IDPESSOA_EXECUTORA = executiveCode(entityList(dm_));

  const db::Dataset processes = db.query(
      "SELECT NUMLIC FROM CADLIC A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = " +
      state_.IDPESSOA + " AND A.ENVIOTCE = " + state_.Mes);
  for (size_t r = 0; r < processes.size(); ++r) {
    const std::string numlic(trimBlanks(processes.at(r, "NUMLIC").asString()));
    requireDigits(numlic, "o número da licitação (NUMLIC)");
    state_.LICITACAO_SEL = r == 0 ? " '" + numlic + "' " : state_.LICITACAO_SEL + ", '" + numlic + "' ";
  }
  if (state_.REENVIO && state_.LICITACAO_SEL == "0") {
    ui_.show({"Aviso",
              "Não existe licitação configurada para o Tipo de Pacote \"REENVIO DE LICITAÇÃO\" neste mês.",
              Icon::Error});
    return false;
  }

  // Nothing is deleted or created while another run of the entity and month
  // is alive.
  // A daily package holds every month its days touch.
  const int lastMonth =
      request.periodo && request.periodo->FIM.year == request.periodo->INI.year ? request.periodo->FIM.month : month;
  try {
    for (int m = month; m <= lastMonth; ++m)
      locks_.push_back(std::make_unique<RunLock>(db, state_.IDPESSOA, state_.entidade, state_.Mexer, m,
                                                 request.periodo ? "Geração diária" : "Geração mensal"));
  } catch (const RunLockRefused& e) {
    locks_.clear();
    ui_.show({"Atenção", e.what(), Icon::Error});
    return false;
  }
  // The opening, closing and resend packages of a month are packages of
  // their own: January's regular package does not send again what the
  // opening package sent. A daily package is the one of its days.
  if (request.periodo)
    state_.PACOTE = state_.IDPESSOA + "/" +
                    fmt::format("{:04}{:02}{:02}-{:02}{:02}", request.periodo->INI.year, request.periodo->INI.month,
                                request.periodo->INI.day, request.periodo->FIM.month, request.periodo->FIM.day) +
                    (state_.REENVIO ? "/R" : "");
  else
    state_.PACOTE = state_.IDPESSOA + "/" + state_.Mexer + fmt::format("{:02}", request.month) +
                    (state_.REENVIO ? "/R" : state_.Abertura ? "/A" : state_.Encerramento ? "/E" : "");
  state_.inicio = Timestamp::now();

  // The root and the entity's folder exist whichever folder the package goes
  // to; a folder the user chose is used as it is.
  const std::string root = dm_.VarLocalServidor;
  std::error_code ignored;
  std::filesystem::create_directory(utf8Path(root), ignored);
  std::filesystem::create_directory(utf8Path(root + state_.entidade), ignored);
  if (request.pasta.empty() && request.periodo) {
    state_.pasta = std::filesystem::current_path();
  } else if (request.pasta.empty()) {
    state_.pasta = utf8Path(automaticFolder(root, state_.entidade, state_.Mexer, request.month, dm_.config().separator()));
    std::error_code ec;
    std::filesystem::create_directory(state_.pasta, ec);
    if (ec || !std::filesystem::is_directory(state_.pasta))
      throw std::runtime_error(fmt::format("Não foi possível criar a pasta {}: {}", state_.pasta.string(),
                                           ec ? ec.message() : "não é uma pasta"));
  } else {
    state_.pasta = request.pasta;
  }

  state_.CdsGerarArquivos = request.selection;
  return true;
}

RunResult MonthlyRun::execute(const RunRequest& request) {
  summary_.reset(localTimestamp());
  const RunResult result = generate(request);
  // A folder the run never reached gets no summary either.
  if (!summary_.summary().begun || !std::filesystem::is_directory(state_.pasta)) return result;
  try {
    summary_.finish(result);
  } catch (const std::exception& e) {
    ui_.show({"Erro", std::string("Não foi possível gravar o resumo do pacote. ") + e.what(), Icon::Error});
    return RunResult::Failed;
  }
  return result;
}

RunResult MonthlyRun::generate(const RunRequest& request) {
  dm_.resumeAfterCancel();
  try {
    if (!prepare(request)) return RunResult::NotStarted;
    summary_.begin({.entidade = state_.entidade,
                    .entityName = entityName(dm_, state_.entidade),
                    .IDPESSOA = state_.IDPESSOA,
                    .Mexer = state_.Mexer,
                    .month = std::stoi(state_.CbMes),
                    .periodo = request.periodo ? request.periodo->INI.toString() + " a " +
                                                     request.periodo->FIM.toString()
                                               : std::string(),
                    .REENVIO = request.REENVIO,
                    .Abertura = request.Abertura,
                    .Encerramento = request.Encerramento,
                    .version = kBuildVersion,
                    .pasta = state_.pasta});
    TMSG::LogTarget target(log_);
    const auto& steps = *steps_;
    for (size_t i = 0; i < steps.size() && !cutShort_; ++i) {
      if (cancelled() && selectedAhead(i, 0)) {
        cutShort_ = true;
        break;
      }
      runModule(i);
    }
  } catch (const std::exception& e) {
    dm_.resumeAfterCancel();
    abandonCurrentFile();
    locks_.clear();
    // A cancel stops the database call it finds running, which then fails:
    // that failure is the cancel itself.
    if (!cancelled()) {
      ui_.show({"Erro", e.what(), Icon::Error});
      return RunResult::Failed;
    }
    cutShort_ = true;
  }
  dm_.resumeAfterCancel();
  locks_.clear();
  // A cancel that came after the last file closed stopped nothing: the
  // package is what its files say.
  const bool wasCancelled = cutShort_;
  if (wasCancelled) {
    // A cancelled package is never complete, whether or not a file was open.
    state_.ExisteErro = true;
    ui_.show({"Atenção", "Progresso Cancelado", Icon::Information});
  }
  // Selected files that this version cannot write yet leave the package
  // incomplete, so the run never reads as a success.
  std::string notWritten;
  if (withoutWriter_.size() == 1)
    notWritten = "1 arquivo selecionado não foi gerado: ainda não há gerador para ele nesta versão. \rNa lista, ele "
                 "aparece como \"Não Gerado\".";
  else if (withoutWriter_.size() > 1)
    notWritten = fmt::format("{} arquivos selecionados não foram gerados: ainda não há gerador para eles nesta versão. "
                             "\rNa lista, eles aparecem como \"Não Gerado\".",
                             withoutWriter_.size());
  if (state_.ExisteErro) {
    std::string text = state_.periodo ? "Arquivo gerado com erro! \rVerifique o relatório de Log de erros."
                                      : "Arquivo(s) gerado(s) com erro(s)! \rVerifique o relatório de Log de erros.";
    if (!wasCancelled && !notWritten.empty()) text += "\r\r" + notWritten;
    ui_.show({"Atenção", text, Icon::Error});
    return wasCancelled ? RunResult::Cancelled : RunResult::WithErrors;
  }
  if (!notWritten.empty()) {
    ui_.show({"Atenção", notWritten, Icon::Warning});
    return RunResult::WithErrors;
  }
  ui_.show({"Atenção", "Arquivos gerados com sucesso.", Icon::Information});
  return RunResult::Success;
}

void MonthlyRun::runModule(size_t step) {
  const ModuleStep& s = (*steps_)[step];
  module_ = s.module;
  observer_.moduleStarted(s.module);
  log_.reset();
  bool written = false;  // some selected file of the module has its writer
  bool missing = false;
  for (size_t i = 0; i < s.writers.size(); ++i) {
    if (cancelled() && selectedAhead(step, i)) {
      cutShort_ = true;
      return;
    }
    const std::string& name = s.writers[i];
    const auto selected = state_.CdsGerarArquivos.find(name);
    const bool chosen = selected != state_.CdsGerarArquivos.end() && selected->second;
    const auto it = writers_.find(name);
    if (it != writers_.end()) {
      written = written || chosen;
      runWriter(name, it->second);
      if (cutShort_) return;
    } else if (chosen) {
      missing = true;
      withoutWriter_.push_back(name);
      FileRow row;
      row.ARQ = name + ".txt";
      row.module = s.module;
      row.picture = FilePicture::NotGenerated;
      row.status = "Sem gerador";
      observer_.fileAdded(row);
    }
  }
  // An empty log in place of the last one would read as "no inconsistencies"
  // for files that were not even written.
  if (missing && !written) return;
  const std::filesystem::path folder = utf8Path(dm_.config().CaminhoDB("D"));
  log_.save(findFileNoCase(folder, "ERROLOG_" + s.logCode + ".XML"));
  summary_.moduleEnded(s.module, "ERROLOG_" + s.logCode + ".XML", log_);
}

// Whether a file still to come, from writer `writer` of step `step` on, is
// selected: the same rule as Cria_Arquivo's, a file without a tree node
// following the selection found before it.
bool MonthlyRun::selectedAhead(size_t step, size_t writer) const {
  bool last = lastSelection_;
  const auto& steps = *steps_;
  for (size_t i = step; i < steps.size(); ++i) {
    for (size_t k = i == step ? writer : 0; k < steps[i].writers.size(); ++k) {
      const std::string& name = steps[i].writers[k];
      const auto it = state_.CdsGerarArquivos.find(name);
      if (it != state_.CdsGerarArquivos.end()) last = it->second;
      if (last && writers_.count(name)) return true;
    }
  }
  return false;
}

// A file without a writer of its own (null) is one the package carries empty.
void MonthlyRun::runWriter(const std::string& file, Writer writer) {
  if (writer)
    writer(*this);
  else
    Cria_Arquivo(file);
  pending_.reset();
  if (!current_) return;
  // A writer may stop at a cancel anywhere: a file is complete only when the
  // cancel came after its writer returned.
  if (cancelled())
    closeIncomplete(FilePicture::Cancelled);
  else
    Fechar_Arquivo(current_->errors, current_->records);
}

bool MonthlyRun::Cria_Arquivo(const std::string& Arqu) {
  state_.SEQ = 1;
  const auto it = state_.CdsGerarArquivos.find(Arqu);
  // A file without a tree node follows the selection found last.
  if (it != state_.CdsGerarArquivos.end()) lastSelection_ = it->second;
  FileRow row;
  row.ARQ = Arqu + ".txt";
  row.module = module_;
  if (!lastSelection_) {
    row.picture = FilePicture::NotGenerated;
    observer_.fileAdded(row);
    return false;
  }
  row.picture = FilePicture::Filling;
  observer_.fileAdded(row);
  CdsAux_ = db::Dataset();
  pending_.reset();
  try {
    current_ = std::make_unique<OutputFile>(state_.pasta / utf8Path(row.ARQ), *fileCalls_, row);
  } catch (const FileError&) {
    // Never left as being filled: the row closes with errors, then the run
    // ends with the reason.
    row.closed = true;
    row.picture = FilePicture::Errors;
    row.status = "Não criado";
    row.date = Date::today().toString();
    ++state_.Erro;
    state_.ExisteErro = true;
    observer_.fileClosed(row);
    throw;
  }
  return true;
}

void MonthlyRun::query(const std::string& sql, const db::Params& params) {
  CdsAux_ = db::Dataset();
  const size_t rows = static_cast<size_t>(dm_.Conexao().countRows(sql, params));
  pending_.emplace(sql, params);
  startQuery(sql, params, rows);
}

db::Dataset& MonthlyRun::queryAll(const std::string& sql, const db::Params& params) {
  pending_.reset();
  CdsAux_ = dm_.Conexao().query(sql, params);
  CdsAux_.first();
  startQuery(sql, params, CdsAux_.size());
  return CdsAux_;
}

// The records flag, the progress total and the "SQL" tab of a file's query.
void MonthlyRun::startQuery(const std::string& sql, const db::Params& params, size_t rows) {
  if (!current_) return;
  current_->records = rows > 0;
  current_->total = std::max<size_t>(rows, 1);
  current_->done = 0;
  observer_.fileProgress(0, current_->total);
  std::string shown = sql;
  for (size_t i = 0; i < params.size(); ++i)
    shown += fmt::format("\r\n-- parâmetro {}: {}", i + 1, params[i].isNull() ? "NULL" : params[i].asString());
  SQL_MEMO(shown, current_->row.ARQ);
}

db::Dataset& MonthlyRun::CdsLeiAto() {
  if (!CdsLeiAto_) CdsLeiAto_ = dm_.CdsLeiAto();
  return *CdsLeiAto_;
}

void MonthlyRun::advance() {
  ++state_.SEQ;
  if (!current_) return;
  ++current_->done;
  // Rows added after the count was taken only stretch the total.
  current_->total = std::max(current_->total, current_->done);
  observer_.fileProgress(current_->done, current_->total);
}

void MonthlyRun::eachRow(const std::function<void(db::Dataset&)>& body) {
  if (!pending_) {
    eachRow(CdsAux_, body);
    return;
  }
  const auto [sql, params] = std::move(*pending_);
  pending_.reset();
  bool stopped = false;
  dm_.Conexao().stream(sql, params, [&](db::Dataset& row) {
    if (cancelled()) {
      stopped = true;
      return false;
    }
    // Set at once: a file that fails midway still shows it had rows.
    if (current_) current_->records = true;
    body(row);
    advance();
    return true;
  });
  if (!current_) return;
  if (!stopped) current_->records = current_->done > 0;
  current_->total = std::max<size_t>(current_->done, 1);
  observer_.fileProgress(current_->total, current_->total);
}

void MonthlyRun::eachRow(db::Dataset& rows, const std::function<void(db::Dataset&)>& body) {
  if (current_) current_->total = std::max<size_t>(rows.size(), 1);
  for (rows.first(); !rows.eof(); rows.next()) {
    if (cancelled()) return;
    body(rows);
    advance();
  }
  if (current_) observer_.fileProgress(current_->total, current_->total);
}

std::string MonthlyRun::format(const LayoutField& f, const std::string& value) {
  try {
    return f.kind.empty() ? value : Ret(f.kind, value, f.width);
  } catch (const ConversionError& e) {
    throw std::runtime_error(fmt::format("Arquivo {}, registro {}: {}", current_->row.ARQ, state_.SEQ, e.what()));
  }
}

void MonthlyRun::line(const RecordLayout& layout, const std::vector<FieldValue>& values) {
  if (values.size() != layout.fields.size() || layout.file + ".txt" != current_->row.ARQ)
    throw std::logic_error(
        fmt::format("Erro interno: o arquivo {} escreveu {} valores pelo leiaute de {}.txt, de {} campos",
                    current_->row.ARQ, values.size(), layout.file, layout.fields.size()));
  // Every field is formatted before any is written: a value its kind cannot
  // read leaves no half line behind. The texts are reused from line to line.
  lineFields_.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i])
      lineFields_[i] = format(layout.fields[i], *values[i]);
    else
      lineFields_[i].clear();
  }
  if (layout.end == LineEnd::SeparatorCrLf)
    current_->file.writeLine(lineFields_);
  else
    current_->file.writeRaw(recordLine(lineFields_, layout.end));
}

void MonthlyRun::setRecords(bool records) {
  if (current_) current_->records = records;
}

void MonthlyRun::check(bool inconsistent) {
  if (inconsistent && current_) current_->errors = true;
}

namespace {

// Keys per block of marks: the full block's statement is prepared once.
constexpr size_t kMarkBlock = 64;

// The statement without its final "= ?", when it ends so.
std::optional<std::string_view> keyedStatement(std::string_view sql) {
  sql = trimRightBlanks(sql);
  if (sql.size() < 3 || sql.substr(sql.size() - 1) != "?") return std::nullopt;
  sql = trimRightBlanks(sql.substr(0, sql.size() - 1));
  if (sql.empty() || sql.back() != '=') return std::nullopt;
  return sql.substr(0, sql.size() - 1);
}

}  // namespace

// A mark ending in "KEY = ?" whose other values repeat from row to row (the
// package and the time) waits for the next marks and runs with them as one
// "KEY IN (?, …)": one statement per block instead of one per row.
void MonthlyRun::markSent(const std::string& sql, const db::Params& params) {
  OutputFile& f = *current_;
  if (!f.marks) f.marks = dm_.Conexao().startTransaction();
  const auto keyed = keyedStatement(sql);
  if (!keyed || params.empty()) {
    sendMarks();
    f.marks->executeRepeated(sql, params);
    return;
  }
  const db::Params lead(params.begin(), params.end() - 1);
  if (f.markSql != sql || f.markLead != lead) {
    sendMarks();
    f.markSql = sql;
    f.markLead = lead;
  }
  f.markKeys.push_back(params.back());
  if (f.markKeys.size() == kMarkBlock) sendMarks();
}

void MonthlyRun::sendMarks() {
  OutputFile& f = *current_;
  if (f.markKeys.empty()) return;
  std::string block = std::string(*keyedStatement(f.markSql)) + "IN (";
  for (size_t k = 0; k < f.markKeys.size(); ++k) block += k ? ", ?" : "?";
  block += ")";
  db::Params params = f.markLead;
  params.insert(params.end(), f.markKeys.begin(), f.markKeys.end());
  f.markKeys.clear();
  f.marks->executeRepeated(block, params);
}

void MonthlyRun::Log(const std::string& Arquivo, const std::string& Descricao, const std::string& Resolver,
                     int Linha) {
  log_.LogUnlessStopped(&state_.PararProgresso, Arquivo, Descricao, Resolver, Linha);
}

void MonthlyRun::SQL_MEMO(const std::string& sql, const std::string& Arquivo) {
  observer_.sqlMemo(" \r\n--############ (" + Arquivo + ") ############\r\n \r\n" + sql + "\r\n \r\n");
}

// Lines on the disk under the final name first, then the marks: a mark
// never stands for a line that a power cut could still take away.
void MonthlyRun::Fechar_Arquivo(bool errors, bool records) {
  OutputFile& f = *current_;
  sendMarks();
  f.file.complete();
  if (f.marks) f.marks->commit();
  std::unique_ptr<OutputFile> done = std::move(current_);
  FileRow& row = done->row;
  row.lines = countLines(done->file.path());
  row.date = Date::today().toString();
  row.size = sizeInKb(done->file.path());
  row.picture = FilePicture::Success;
  if (errors) {
    row.picture = FilePicture::Errors;
    ++state_.Erro;
    state_.ExisteErro = true;
  }
  if (!records) row.picture = FilePicture::NoRecords;
  row.closed = true;
  observer_.fileClosed(row);
}

// A cancelled or failed file: its marks roll back and it keeps only its
// partial name, which the row's status gives.
void MonthlyRun::closeIncomplete(FilePicture picture) {
  std::unique_ptr<OutputFile> f = std::move(current_);
  if (f->marks) {
    try {
      f->marks->rollback();
    } catch (...) {
    }
  }
  const std::filesystem::path kept = f->file.abandon();
  FileRow& row = f->row;
  std::error_code ec;
  row.lines = std::filesystem::exists(kept, ec) ? countLines(kept) : 0;
  row.date = Date::today().toString();
  row.size = sizeInKb(kept);
  row.picture = picture;
  row.status = "Incompleto: " + kept.filename().string();
  row.closed = true;
  if (picture == FilePicture::Cancelled) {
    cutShort_ = true;
  } else {
    ++state_.Erro;
  }
  state_.ExisteErro = true;
  observer_.fileClosed(row);
}

void MonthlyRun::abandonCurrentFile() {
  if (!current_) return;
  closeIncomplete(current_->records ? FilePicture::Errors : FilePicture::NoRecords);
}

}  // namespace quirana::generator
