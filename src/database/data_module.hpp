// The data module: owns the connections of the installation and the look-ups
// with fixed queries that every part shares.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "config/config.hpp"
#include "database/error_translator.hpp"
#include "database/firebird.hpp"
#include "common/user_interface.hpp"

namespace quirana {

// A condition after which the program shows its message and ends.
class FatalError : public std::runtime_error {
 public:
  explicit FatalError(Message m, std::string why = {})
      : std::runtime_error(m.text), message(std::move(m)), detail(std::move(why)) {}
  Message message;
  std::string detail;  // the system's own reason, for support staff; may be empty
};

class TDM {
 public:
  explicit TDM(Configuration configuration);
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  const Configuration& config() const { return config_; }

  // The accounting database of the open year: CaminhoDB("B") + "QORN" + Ano
  // + ".FDB". Opens on first use and stays open.
  db::Connection& Conexao();
  bool connected() const { return Conexao_ != nullptr; }
  // A run's cancel: stops the statement the main connection is running and
  // every one until resumeAfterCancel(), which the run calls once it has
  // stopped. Safe from any thread.
  void cancelOperation();
  void resumeAfterCancel();
  // The court chart of events: CaminhoDB("TB") + "TCE_PCASP.FDB". A missing
  // chart database raises FatalError with the message the user must see.
  db::Connection& ConexaoPCASP();

  // Settings of the main connection for another database file.
  db::ConnectionSettings settingsFor(const std::string& database) const;
  std::string accountingDatabasePath() const;
  std::string chartDatabasePath() const;

  // True when a throw-away connection opens `Caminho` in the folder of code
  // `Tipo` (its first "D" read as "B"). Shows nothing.
  bool StatusConexao(const std::string& Caminho, const std::string& Tipo) const;

  // "FireBird 2.5", ... or "FireBird OSD " + major.minor.
  std::string VERSAO_FIREBIRD();

  // The installation record's maintenance lock, through a throw-away
  // connection, for the error translator.
  MaintenanceLock readMaintenanceLock() const;

  // Data folder root and the monthly generator's current target folder.
  std::string VarLocalServidor;
  std::string VarLocalArquivos;

  // Fixed-query look-ups, read afresh on each call.
  db::Dataset CdsEntidade();
  db::Dataset CdsEmpresa();
  db::Dataset CdsCliente();
  // The installation's logo for printed reports: column LOGO (image bytes).
  db::Dataset CdsLogo();
  db::Dataset CdsLeiAto();
  db::Dataset CdsRectab_Origem();
  db::Dataset CdsTabAutorizador();
  db::Dataset CdsPessoa();
  db::Dataset CdsLookMedida();
  db::Dataset CdsEvento_PCASP();

 private:
  void prepareMainConnection();

  Configuration config_;
  std::unique_ptr<db::Connection> Conexao_;
  std::atomic<db::Connection*> cancelTarget_{nullptr};
  std::unique_ptr<db::Connection> ConexaoPCASP_;
};

// Text of the structure version for "major.minor".
std::string firebirdGenerationName(const std::string& odsVersion);

// The save rule of the procurement resend month: blank stays blank, 1 to 12
// become two digits; anything else is refused (nullopt).
std::optional<std::string> normalizeResendMonth(const std::string& typed);
Message resendMonthRefused();

// Records a procurement process's resend month ("ENVIOTCE"), or shows the
// refusal and changes nothing. Answers whether it was saved.
bool saveResendMonth(db::Connection& connection, UserInterface& ui, const std::string& NUMLIC,
                     const std::string& typed);

}  // namespace quirana
