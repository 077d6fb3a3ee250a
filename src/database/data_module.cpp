/*
 * Holds the configuration and, on first use, opens the connection to the year's accounting
 * database and the one to the chart database. A client library that cannot load becomes a fatal
 * error. The named datasets are fixed queries on one of these two connections. Free functions turn
 * an ODS version into a Firebird generation name and check and store the resend month of a
 * procurement.
 */
#include "database/data_module.hpp"

#include <filesystem>

#include "common/text.hpp"

namespace quirana {
namespace {

const char* const kDatabaseErrorCaption = "Erro na Base de Dados";

// The old program needed a driver library beside it; here the client library
// itself is what must load, and the message stays the one users know.
Message missingLibraryMessage() {
  return {kDatabaseErrorCaption,
          "Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado (dbxfb.dlll) !!! "
          "\r\rSOLUÇÃO:\rFaça atualização do sistema utilizando o atualizador automático e marque a opção "
          "\"Biblioteca para Conexão Nova\" .\r\rO Sistema será finalizado.",
          Icon::Error};
}

}  // namespace

TDM::TDM(Configuration configuration) : config_(std::move(configuration)) {}

// Every connection uses the same client library, user, password and role; only the database path
// differs.
db::ConnectionSettings TDM::settingsFor(const std::string& database) const {
  const DbCredentials c = config_.credentials();
  return {config_.clientLibraryName(), database, c.user, c.password, c.role};
}

// The configured year is part of the file name: year 2013 gives QORN2013.FDB after the folder from
// CaminhoDB("B").
std::string TDM::accountingDatabasePath() const {
  return config_.CaminhoDB("B") + "QORN" + config_.ano() + ".FDB";
}

std::string TDM::chartDatabasePath() const { return config_.CaminhoDB("TB") + "TCE_PCASP.FDB"; }

void TDM::prepareMainConnection() {
  VarLocalServidor = config_.dataFolderRoot();
  VarLocalArquivos = VarLocalServidor;
}

db::Connection& TDM::Conexao() {
  if (!Conexao_) {
    prepareMainConnection();
    try {
      // If the open fails, Conexao_ stays empty and the next call tries again. Errors other than a
      // library error reach the caller.
      Conexao_ = std::make_unique<db::Connection>(db::Connection::open(settingsFor(accountingDatabasePath())));
    } catch (const db::LibraryError& e) {
      throw FatalError(missingLibraryMessage(), e.what());
    }
    // cancelTarget_ is set only after the open, so cancelOperation and resumeAfterCancel act on a
    // complete connection or on none.
    cancelTarget_ = Conexao_.get();
    // Only once the database opened: a failed start leaves no empty folder.
    std::error_code ignored;
    // A folder that already exists, or that cannot be made, does not stop the connection.
    std::filesystem::create_directory(utf8Path(VarLocalServidor), ignored);
  }
  return *Conexao_;
}

void TDM::cancelOperation() {
  if (db::Connection* c = cancelTarget_.load()) c->cancelOperation();
}

void TDM::resumeAfterCancel() {
  if (db::Connection* c = cancelTarget_.load()) c->resume();
}

db::Connection& TDM::ConexaoPCASP() {
  if (!ConexaoPCASP_) {
    try {
      // StatusConexao turns "TD" into "TB", the folder chartDatabasePath uses, so the probe checks
      // the same file that is opened next. The FatalError thrown here is not a library error, so
      // it passes through the catch.
      if (!StatusConexao("TCE_PCASP.FDB", "TD"))
        throw FatalError({kDatabaseErrorCaption,
                          "Base de Dados do sistema não encontrada TCE_PCASP.FDB!!! O Sistema será finalizado.",
                          Icon::Error});
      ConexaoPCASP_ = std::make_unique<db::Connection>(db::Connection::open(settingsFor(chartDatabasePath())));
    } catch (const db::LibraryError& e) {
      throw FatalError(missingLibraryMessage(), e.what());
    }
  }
  return *ConexaoPCASP_;
}

bool TDM::StatusConexao(const std::string& Caminho, const std::string& Tipo) const {
  std::string code = Tipo;
  // Only the first 'D' or 'd' becomes 'B': "TD" gives "TB".
  const auto d = code.find_first_of("Dd");
  if (d != std::string::npos) code[d] = 'B';
  try {
    // The probe connection closes as soon as it goes out of scope. A library that cannot load
    // still propagates, and any other failure answers false.
    db::Connection::open(settingsFor(config_.CaminhoDB(code) + Caminho));
    return true;
  } catch (const db::LibraryError&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

// Versions not in the list keep their number: "12.0" gives "FireBird OSD 12.0".
std::string firebirdGenerationName(const std::string& odsVersion) {
  if (odsVersion == "10.0") return "FireBird 1.0";
  if (odsVersion == "10.1") return "FireBird 1.5";
  if (odsVersion == "11.0") return "FireBird 2.0";
  if (odsVersion == "11.1") return "FireBird 2.1";
  if (odsVersion == "11.2") return "FireBird 2.5";
  return "FireBird OSD " + odsVersion;
}

std::string TDM::VERSAO_FIREBIRD() { return firebirdGenerationName(Conexao().odsVersion()); }

MaintenanceLock TDM::readMaintenanceLock() const {
  // Opens a connection of its own instead of using Conexao and reads only the first row of CADCLI;
  // an empty table is an error.
  db::Connection probe = db::Connection::open(settingsFor(accountingDatabasePath()));
  const db::Dataset d = probe.query("SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI");
  if (d.empty()) throw std::runtime_error("registro de instalação vazio");
  return {d.at(0, "BLOQBANCO").asString(), d.at(0, "BLOQNOME").asString(), d.at(0, "BLOQMSG").asString()};
}

db::Dataset TDM::CdsEntidade() { return Conexao().query("SELECT * FROM TABEMPRESA ORDER BY EMPRESA ASC"); }
db::Dataset TDM::CdsEmpresa() { return Conexao().query("select * from TABEMPRESA"); }
db::Dataset TDM::CdsCliente() { return Conexao().query("select * from cadcli"); }
db::Dataset TDM::CdsLogo() { return Conexao().query("SELECT LOGO FROM LOGO"); }
db::Dataset TDM::CdsLeiAto() { return Conexao().query("SELECT * FROM PR_LEIATO"); }
db::Dataset TDM::CdsRectab_Origem() {
  return Conexao().query("SELECT A.CODRE AS \"CODRE_ORIGEM\", A.tipo FROM RECTAB A");
}
db::Dataset TDM::CdsTabAutorizador() {
  // CPF comes without '.', '-' and '/', so it can be compared as digits.
  return Conexao().query(
      "SELECT PODER, ORGAO, UNIDADE, REPLACE(REPLACE(REPLACE(CPF,'.',''),'-',''),'/','') AS \"CPF\" FROM "
      "TABAUTORIZADOR");
}
db::Dataset TDM::CdsPessoa() { return Conexao().query("SELECT * FROM PR_PESSOAAM"); }
db::Dataset TDM::CdsLookMedida() {
  return Conexao().query("SELECT * FROM PPA_CADUNIMEDIDA ORDER BY SIGLA ASCENDING");
}
db::Dataset TDM::CdsEvento_PCASP() {
  // Runs on the chart database, and EVENTOENTIDADE is the first four characters of codigoaudesp.
  return ConexaoPCASP().query(
      "SELECT A.evento, A.evento_tce,\r\n"
      "    CAST(SUBSTRING(A.codigoaudesp FROM 1 FOR 4) AS VARCHAR(4)) AS \"EVENTOENTIDADE\" FROM evento A\r\n"
      "WHERE\r\n"
      "A.uf = 'PR'\r\n"
      "AND A.ano >= 2013\r\n"
      "ORDER BY A.EVENTO");
}

// Blank input answers an empty string. More than two characters, a non-digit or a value outside 1
// to 12 answers nothing. "3" gives "03" and "12" gives "12", while "13" and "123" are refused.
std::optional<std::string> normalizeResendMonth(const std::string& typed) {
  const std::string_view t = trimBlanks(typed);
  if (t.empty()) return std::string();
  if (t.size() > 2) return std::nullopt;
  int month = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    month = month * 10 + (c - '0');
  }
  if (month < 1 || month > 12) return std::nullopt;
  return month < 10 ? "0" + std::to_string(month) : std::to_string(month);
}

Message resendMonthRefused() { return {"Aviso", "O Mês deve ser entre 1 e 12", Icon::Warning}; }

bool saveResendMonth(db::Connection& connection, UserInterface& ui, const std::string& NUMLIC,
                     const std::string& typed) {
  const auto month = normalizeResendMonth(typed);
  if (!month) {
    ui.show(resendMonthRefused());
    return false;
  }
  // An accepted blank writes an empty ENVIOTCE, and a refused month only shows the warning.
  connection.execute("UPDATE CADLIC SET ENVIOTCE = ? WHERE NUMLIC = ?", {db::Value(*month), db::Value(NUMLIC)});
  return true;
}

}  // namespace quirana
