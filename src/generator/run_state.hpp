// The state of one monthly run, under the names the writers know it by.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/date.hpp"

namespace quirana::generator {

// The days of a daily package, both ends included.
struct DateRange {
  Date INI;
  Date FIM;
};

struct RunState {
  std::string IDPESSOA;            // entity's court code (TABEMPRESA.CODAUDESP)
  std::string TIPO_IDPESSOA;       // entity type; "2" is the chamber
  std::string IDPESSOA_EXECUTORA;  // court code of the entity of type 1
  std::string Mexer;               // financial year, four digits
  // The selected month as a quoted SQL literal ('03'); the closing package's
  // ledger writer turns it into the unquoted 12 for the rest of the run.
  std::string Mes;
  // The month as chosen in the window, two digits ("03"): the month-end
  // files read it even where the run has changed Mes.
  std::string CbMes;
  bool REENVIO = false;       // package type "REENVIO DE LICITAÇÃO"
  bool Abertura = false;      // "Abertura de Exercício" box
  bool Encerramento = false;  // "Encerramento de Exercício" box
  std::string LICITACAO_SEL = "0";  // quoted procurement numbers marked for the month, or "0"
  std::atomic<bool> PararProgresso{false};
  int SEQ = 1;
  int Erro = 0;  // files closed with errors
  bool ExisteErro = false;
  // Selection table: file name -> "Gerar" (module nodes are absent).
  std::map<std::string, bool> CdsGerarArquivos;
  // The package of the run, court code "/" year and month ("3101/201303"),
  // followed by "/A", "/E" or "/R" for the opening, closing and resend
  // packages, and when the run started: kept with every sent mark it sets,
  // so that a rerun of the package writes its marked rows again and the rows
  // other packages marked stay out.
  std::string PACOTE;
  Timestamp inicio;
  // Set in a daily package: its writers read the range instead of the month.
  std::optional<DateRange> periodo;
  std::string entidade;       // entity number, three digits
  std::filesystem::path pasta;  // target folder of the package
};

}  // namespace quirana::generator
