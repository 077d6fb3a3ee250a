#include "generator/monthly_run.hpp"

#include <fmt/format.h>

#include "common/date.hpp"
#include "common/field_formatter.hpp"
#include "common/text.hpp"
#include "generator/catalog.hpp"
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
  OutputFile(const std::filesystem::path& path, FileRow r) : file(path), row(std::move(r)) {}
  RecordFile file;
  FileRow row;
  bool errors = false;
  bool records = false;
  size_t done = 0;
  size_t total = 1;
  std::optional<db::Transaction> marks;
};

MonthlyRun::MonthlyRun(TDM& dm, UserInterface& ui, RunObserver& observer, const WriterTable& writers)
    : dm_(dm), ui_(ui), observer_(observer), writers_(writers) {}

MonthlyRun::~MonthlyRun() = default;

void MonthlyRun::cancel() { state_.PararProgresso = true; }

bool MonthlyRun::prepare(const RunRequest& request) {
  db::Connection& db = dm_.Conexao();
  state_.REENVIO = request.REENVIO;
  state_.Abertura = request.Abertura;
  state_.Encerramento = request.Encerramento;
  state_.ExisteErro = false;
  CdsLeiAto_ = dm_.CdsLeiAto();

  const db::Dataset cliente = dm_.CdsCliente();
  state_.Mexer = cliente.empty() ? std::string() : cliente.at(0, "MEXER").asString();
  requireDigits(state_.Mexer, "o exercício (MEXER)");

  const std::string_view entity = trimBlanks(request.entidade);
  if (entity.empty()) {
    ui_.show({"Atenção", "Selecione uma Entidade.", Icon::Warning});
    return false;
  }
  requireDigits(std::string(entity), "a entidade");
  state_.entidade = fmt::format("{:03}", std::stoi(std::string(entity)));

  const db::Dataset empresas = dm_.CdsEmpresa();
  const long row = empresas.find({"EMPRESA"}, {std::to_string(std::stoi(state_.entidade))});
  state_.IDPESSOA = row < 0 ? std::string() : std::string(trimBlanks(empresas.at(row, "CODAUDESP").asString()));
  if (state_.IDPESSOA.empty()) {
    ui_.show({"Atenção", "Entidade não possui Código do Órgão do TCE cadastrado no sistema", Icon::Warning});
    return false;
  }
  requireDigits(state_.IDPESSOA, "o código do TCE da entidade (CODAUDESP)");
  if (request.month < 1 || request.month > 12) throw std::runtime_error("Mês de referência inválido");
  state_.Mes = fmt::format("'{:02}'", request.month);
  state_.TIPO_IDPESSOA = std::string(trimBlanks(empresas.at(row, "TIPO").asString()));
  const long executive = empresas.find({"TIPO"}, {"1"});
  if (executive >= 0) state_.IDPESSOA_EXECUTORA = std::string(trimBlanks(empresas.at(executive, "CODAUDESP").asString()));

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

  if (request.pasta.empty()) {
    const char sep = dm_.config().separator();
    const std::string root = dm_.VarLocalServidor;
    std::error_code ignored;
    std::filesystem::create_directory(root, ignored);
    std::filesystem::create_directory(root + state_.entidade, ignored);
    state_.pasta = automaticFolder(root, state_.entidade, state_.Mexer, request.month, sep);
  } else {
    state_.pasta = request.pasta;
  }
  std::error_code ec;
  std::filesystem::create_directories(state_.pasta, ec);
  if (ec || !std::filesystem::is_directory(state_.pasta))
    throw std::runtime_error(
        fmt::format("Não foi possível criar a pasta {}: {}", state_.pasta.string(), ec ? ec.message() : "não é uma pasta"));

  state_.CdsGerarArquivos = request.selection;
  return true;
}

RunResult MonthlyRun::execute(const RunRequest& request) {
  try {
    if (!prepare(request)) return RunResult::NotStarted;
    TMSG::LogTarget target(log_);
    for (const ModuleStep& step : moduleSteps()) {
      if (cancelled()) break;
      runModule(step.module, step.logCode, step.writers);
    }
  } catch (const std::exception& e) {
    abandonCurrentFile();
    ui_.show({"Erro", e.what(), Icon::Error});
    return RunResult::Failed;
  }
  const bool wasCancelled = cancelled();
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
    std::string text = "Arquivo(s) gerado(s) com erro(s)! \rVerifique o relatório de Log de erros.";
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

void MonthlyRun::runModule(const std::string& module, const std::string& logCode,
                           const std::vector<std::string>& writers) {
  module_ = module;
  observer_.moduleStarted(module);
  log_.reset();
  bool written = false;  // some selected file of the module has its writer
  bool missing = false;
  for (const std::string& name : writers) {
    if (cancelled()) return;
    const auto selected = state_.CdsGerarArquivos.find(name);
    const bool chosen = selected != state_.CdsGerarArquivos.end() && selected->second;
    const auto it = writers_.find(name);
    if (it != writers_.end()) {
      written = written || chosen;
      runWriter(it->second);
    } else if (chosen) {
      missing = true;
      withoutWriter_.push_back(name);
      FileRow row;
      row.ARQ = name + ".txt";
      row.module = module;
      row.picture = FilePicture::NotGenerated;
      row.status = "Sem gerador";
      observer_.fileAdded(row);
    }
  }
  if (cancelled()) return;
  // An empty log in place of the last one would read as "no inconsistencies"
  // for files that were not even written.
  if (missing && !written) return;
  const std::filesystem::path folder = dm_.config().CaminhoDB("D");
  log_.save(findFileNoCase(folder, "ERROLOG_" + logCode + ".XML"));
}

void MonthlyRun::runWriter(Writer writer) {
  writer(*this);
  if (current_) {
    if (cancelled())
      Fechar_Arquivo(true, true);
    else
      Fechar_Arquivo(current_->errors, current_->records);
  }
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
  current_ = std::make_unique<OutputFile>(state_.pasta / row.ARQ, row);
  CdsAux_ = db::Dataset();
  return true;
}

db::Dataset& MonthlyRun::query(const std::string& sql, const db::Params& params) {
  CdsAux_ = dm_.Conexao().query(sql, params);
  CdsAux_.first();
  if (current_) {
    current_->records = !CdsAux_.empty();
    current_->total = std::max<size_t>(CdsAux_.size(), 1);
    current_->done = 0;
    observer_.fileProgress(0, current_->total);
    std::string shown = sql;
    for (size_t i = 0; i < params.size(); ++i)
      shown += fmt::format("\r\n-- parâmetro {}: {}", i + 1, params[i].isNull() ? "NULL" : params[i].asString());
    SQL_MEMO(shown, current_->row.ARQ);
  }
  return CdsAux_;
}

void MonthlyRun::eachRow(const std::function<void(db::Dataset&)>& body) { eachRow(CdsAux_, body); }

void MonthlyRun::eachRow(db::Dataset& rows, const std::function<void(db::Dataset&)>& body) {
  for (rows.first(); !rows.eof(); rows.next()) {
    if (cancelled()) return;
    body(rows);
    ++state_.SEQ;
    if (current_) {
      current_->done = std::min(current_->done + 1, current_->total);
      observer_.fileProgress(current_->done, current_->total);
    }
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
  std::vector<std::string> formatted;
  formatted.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    formatted.push_back(values[i] ? format(layout.fields[i], *values[i]) : std::string());
  if (layout.end == LineEnd::SeparatorCrLf)
    current_->file.writeLine(formatted);
  else
    current_->file.writeRaw(recordLine(formatted, layout.end));
}

void MonthlyRun::setRecords(bool records) {
  if (current_) current_->records = records;
}

void MonthlyRun::check(bool inconsistent) {
  if (inconsistent && current_) current_->errors = true;
}

void MonthlyRun::markSent(const std::string& sql, const db::Params& params) {
  if (!current_->marks) current_->marks = dm_.Conexao().startTransaction();
  current_->marks->execute(sql, params);
}

void MonthlyRun::Log(const std::string& Arquivo, const std::string& Descricao, const std::string& Resolver,
                     int Linha) {
  log_.LogUnlessStopped(&state_.PararProgresso, Arquivo, Descricao, Resolver, Linha);
}

void MonthlyRun::SQL_MEMO(const std::string& sql, const std::string& Arquivo) {
  observer_.sqlMemo(" \r\n--############ (" + Arquivo + ") ############\r\n \r\n" + sql + "\r\n \r\n");
}

void MonthlyRun::Fechar_Arquivo(bool errors, bool records) {
  std::unique_ptr<OutputFile> f = std::move(current_);
  if (f->marks) {
    if (cancelled())
      f->marks->rollback();
    else
      f->marks->commit();
  }
  f->file.close();
  FileRow& row = f->row;
  row.lines = countLines(f->file.path());
  row.date = Date::today().toString();
  row.size = sizeInKb(f->file.path());
  row.picture = FilePicture::Success;
  if (errors) {
    row.picture = FilePicture::Errors;
    ++state_.Erro;
    state_.ExisteErro = true;
  }
  if (!records) row.picture = FilePicture::NoRecords;
  if (cancelled()) row.picture = FilePicture::Cancelled;
  row.closed = true;
  observer_.fileClosed(row);
}

void MonthlyRun::abandonCurrentFile() {
  if (!current_) return;
  std::unique_ptr<OutputFile> f = std::move(current_);
  if (f->marks) {
    try {
      f->marks->rollback();
    } catch (...) {
    }
  }
  try {
    f->file.close();
  } catch (...) {
  }
  FileRow& row = f->row;
  row.lines = countLines(f->file.path());
  row.date = Date::today().toString();
  row.size = sizeInKb(f->file.path());
  row.picture = f->records ? FilePicture::Errors : FilePicture::NoRecords;
  row.closed = true;
  ++state_.Erro;
  state_.ExisteErro = true;
  observer_.fileClosed(row);
}

}  // namespace quirana::generator
