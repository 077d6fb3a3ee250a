/*
 * Checks of the funded-debt and agreement files. Divida_MSG tests the current debt row's fields
 * and confirms through a parameterised query that its contract number exists in CONTRATOS.
 * Convenio_MSG and ConvenioXFonte_MSG test an agreement's government sphere and the origin and
 * detail of its resource source. Convenio_INCONS works per period: it reports unsequenced
 * agreements of the month, then walks every active agreement of the entity and reports any invalid
 * sphere.
 */
#include "validation/checks_divida_convenio.hpp"

#include <string>

#include "common/text.hpp"
#include "validation/ledger.hpp"

namespace quirana::TMSG {
namespace {

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// A date shown with only its separators, "/  /", counts as empty, just as blank text does.
bool emptyDate(const std::string& value) {
  const std::string_view t = trimBlanks(value);
  return t.empty() || t == "/  /";
}

}  // namespace

bool Divida_MSG(const db::Dataset& cds, db::Connection& db) {
  constexpr std::string_view A = "Divida";
  const std::string nrContrato = cds.str("NRCONTRATO");
  const std::string resolver =
      "MÓDULO CONTAS - CADASTRO DE DÍVIDA FUNDADA (DÍVIDA CÓDIGO " + cds.str("IDDIVIDA") + ") ";
  bool logged = false;
  auto log = [&](std::string_view descricao) {
    Log(A, descricao, resolver, line(cds));
    logged = true;
  };
  if (isBlank(nrContrato)) log("Número de Contrato da Dívida não informado.");
  // The consolidation message is logged only once, even when several of the four codes are blank.
  for (const char* code : {"TIPO_ORIGEM", "TIPO_NATUR", "TIPO_GRUPO", "TIPO_DIVIDA"}) {
    if (isBlank(cds.str(code))) {
      log("Dados de Consolidação da Dívida não informado.");
      break;
    }
  }
  if (emptyDate(cds.str("DTASSI")))
    log("Data de Assinatura do Contrato não informado ou \ro Contrato informado na Divida não existe na tabela de "
        "Contratos.");
  // The debt's contract number is the user's text: it reaches the query only
  // as a parameter.
  if (db.query("SELECT FIRST 1 A.CODIGO FROM CONTRATOS A WHERE A.CODIGO = CAST(? AS VARCHAR(30))", {db::Value(nrContrato)}).empty())
    log("Número de Contrato " + nrContrato + " não existe na tabela de Contratos.");
  return logged;
}

bool Convenio_MSG(const db::Dataset& cds) {
  const std::string esfera = cds.str("TIPOESFERA");
  // The valid spheres are E, M, X and F, compared exactly; anything else, blank included, logs
  // error 575.
  if (esfera == "E" || esfera == "M" || esfera == "X" || esfera == "F") return false;
  Log("Convenio", "ERRO 575: Tipo de Esfera não informado ou não existe na tabela padrão TipoEsferaGoverno do TCE. ",
      "MÓDULO CONTAS - CADASTRO DE CONVÊNIO (CONVÊNIO Nº " + cds.str("CONVENIO") + ")", line(cds));
  return true;
}

bool ConvenioXFonte_MSG(const db::Dataset& cds) {
  constexpr std::string_view A = "ConvenioXFonte";
  const std::string origem = cds.str("ORIGEM");
  const std::string detalhamento = cds.str("DETALHAMENTO");
  const std::string where = "MÓDULO RORUV - FONTES \r(CONVÊNIO Nº " + cds.str("CONVENIO") +
                            ", CÓDIGO DE APLICAÇÃO Nº " + cds.str("VINGRUPO") + "-" + cds.str("VINCODIGO");
  bool logged = false;
  if (origem != "03" && origem != "09") {
    Log(A, "Origem da Fonte de Recurso vinculado ao Código de Aplicação do Convênio é diferente de 03 ou 09.",
        where + ", Origem Nº " + origem + ")", line(cds));
    logged = true;
  }
  const auto ano = parseInteger(cds.str("ANO"));
  // The detail rule applies only from 2013 onwards; a non-numeric ANO skips it.
  if (ano && *ano >= 2013 && detalhamento != "02") {
    Log(A, "Erro 603: Detalhamento da Fonte de Recurso vinculado ao Código de Aplicação do Convênio é diferente de 02.",
        where + ", Detalhamento Nº " + detalhamento + ")", line(cds));
    logged = true;
  }
  return logged;
}

bool Convenio_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A,
                     WaitIndicator* wait) {
  // std::stoi throws when A is not numeric, before any query runs.
  const int64_t id = courtCode(IDPESSOA);
  // The shared FROM and WHERE clauses select the entity's agreements whose PR_CODSIT is null or
  // empty.
  const std::string ofEntity =
      " FROM CADCONV A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = ? AND "
      "COALESCE(A.PR_CODSIT,'') = '' ";
  bool found = false;
  const db::Dataset unnumbered =
      db.query("SELECT FIRST 1 A.CONVENIO" + ofEntity +
                   "AND A.SEQ_ORDCRO IS NULL AND EXTRACT(MONTH FROM A.DATA) = ? AND EXTRACT(YEAR FROM A.DATA) = ?",
               {id, monthOf(M), std::stoi(A)});
  if (!unnumbered.empty()) {
    Log("Convenio", "Atualização de código sequencial para o arquivo não foi realizado. ",
        "Execute o procedimento de atualização de sequência de códigos para o mês " + M +
            ".\rMÓDULO TCE PR - ATU. SEQUÊNCIAS - CONVÊNIOS",
        1);
    found = true;
  }
  db::Dataset agreements = db.query("SELECT A.CONVENIO, A.TIPOESFERA" + ofEntity + "ORDER BY A.CONVENIO", {id});
  // The wait indicator is sized to the number of agreements and advances once per row of the loop.
  WaitScope waiting(wait, "Aguarde: Verificando Inconsistências.", "Convênio.", static_cast<int>(agreements.size()));
  for (agreements.first(); !agreements.eof(); agreements.next()) {
    waiting.advance();
    const std::string esfera = agreements.str("TIPOESFERA");
    if (esfera == "E" || esfera == "M" || esfera == "X" || esfera == "F") continue;
    Log("Convenio", "Tipo de Esfera não informado ou não existe na tabela padrão TipoEsferaGoverno do TCE. ",
        "MÓDULO CONTAS - CADASTRO DE CONVÊNIO (CONVÊNIO Nº " + agreements.str("CONVENIO") + ")",
        static_cast<int>(agreements.recNo()));
    found = true;
  }
  return found;
}

}  // namespace quirana::TMSG
