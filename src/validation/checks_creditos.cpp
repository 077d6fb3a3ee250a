#include "validation/checks_creditos.hpp"

#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/decimal.hpp"
#include "common/field_formatter.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

// Answers false when the text is not an integer, so a blank or non-numeric field falls outside
// every range.
bool between(std::string_view text, long low, long high) {
  const std::optional<int64_t> v = parseInteger(text);
  return v && *v >= low && *v <= high;
}

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// The resource and credit type rules that the act of alteration and the law
// of additional credit share; only their court numbers differ.
struct CreditTypeMessages {
  // Arquivo names the file in the log. The other three are the messages for an unknown resource
  // type, a credit type of 3 to 5 with a resource other than 1, and an unknown credit type.
  std::string_view Arquivo, resource, creditNeedsResource1, credit;
};

bool creditTypes(const db::Dataset& cds, const CreditTypeMessages& m) {
  const std::string TIPORECURSO = cds.str("TIPORECURSO");
  const std::string TIPOCREDITO = cds.str("TIPOCREDITO");
  const std::string resolver = "MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO (DECRETO Nº " + cds.str("DECRETO") + ")";
  bool logged = false;
  auto log = [&](std::string_view descricao) {
    Log(m.Arquivo, descricao, resolver, line(cds));
    logged = true;
  };
  const std::optional<int64_t> resource = parseInteger(TIPORECURSO);
  // Valid resource types are 1 to 5 and 9; for example, 7 or a blank field logs the resource
  // message.
  if (!resource || !(between(TIPORECURSO, 1, 5) || *resource == 9)) log(m.resource);
  // Here the resource is compared as text with "1", not by its numeric value.
  if (between(TIPOCREDITO, 3, 5) && TIPORECURSO != "1") log(m.creditNeedsResource1);
  // The three rules are independent. A credit type of 4 with resource 7 logs both the resource
  // message and the resource-must-be-1 message.
  if (!between(TIPOCREDITO, 1, 6)) log(m.credit);
  return logged;
}

// Money rounded to cents.
int64_t cents(const db::Value& v) {
  // The value is read back through its text form at scale 2, and a NULL counts as 0.
  if (v.isNull()) return 0;
  return Decimal::parse(v.asDecimal().toString(), 2)->units;
}

}  // namespace

bool PrevisaoInicialDespesa_MSG(const db::Dataset& cds, std::string_view /*tipo*/) {
  if (!trimBlanks(cds.str("FONTE")).empty()) return false;
  // Each part of the budget line's identification is formatted by Ret to its own width: 2 for
  // ORGAO, 3 for UNIDADE, 4 for PROGRAMA, and so on.
  auto n = [&](std::string_view name, int width) { return Ret("N", cds.str(name), width); };
  const std::string orgUnit = n("ORGAO", 2) + n("UNIDADE", 3);
  const std::string category = n("CATEGORIA", 1) + "." + n("GRUPO", 1) + "." + n("MODALIDADE", 2) + "." +
                               n("ELEMENTO", 2) + "." + n("DESDOBRO", 2) + "." + n("DETALHE", 2);
  const std::string functional = n("FUNCAO", 2) + n("SUBFUNCAO", 3) + n("PROGRAMA", 4) + n("PROJATIV", 4);
  Log("PrevisaoInicialDespesa", "CAMPO VINCODIGO (CÓDIGO FONTE DE RECURSO) NÃO PODE SER VAZIO",
      "MÓDULO CONTAS - CADASTRO DE FICHAS DE DESPESA \r (CÓDIGO ÓRGÃO/UNIDADE: " + orgUnit + " CATEGORIA TCE Nº " +
          category + " e Funcional Nº " + functional + ")",
      line(cds));
  return true;
}

bool AtoAlteracaoOrcamentaria_MSG(const db::Dataset& cds) {
  return creditTypes(
      cds, {"AtoAlteracaoOrcamentaria",
            "ERRO 249: Tipo do Recurso de Crédito Adicional não existe.\rTabela padrão TCE TipoRecursoCreditoAdicional",
            "ERRO 1469: O Tipo de Crédito Adicional é 3,4 ou 5, portanto, o Tipo do Recurso do Crédito Adicional não "
            "pode ser <> 1\rTabela padrão TCE TipoRecursoCreditoAdicional",
            "ERRO 248: Tipo de Crédito Adicional não existe na tabela padrão do TCE\rTabela padrão TCE "
            "TipoRecursoCreditoAdicional"});
}

bool LeiCreditoAdicional_MSG(const db::Dataset& cds) {
  return creditTypes(
      cds, {"LeiCreditoAdicional",
            "ERRO 244: Tipo do Recurso de Crédito Adicional não existe.\rTabela padrão TCE TipoRecursoCreditoAdicional",
            "ERRO 1468: O Tipo de Crédito Adicional é 3,4 ou 5, portanto, o Tipo do Recurso do Crédito Adicional não "
            "pode ser <> 1\rTabela padrão TCE TipoRecursoCreditoAdicional",
            "ERRO 243: Tipo de Crédito Adicional não existe na tabela padrão do TCE\rTabela padrão TCE "
            "TipoRecursoCreditoAdicional"});
}

bool ExclusaoCreditoAdicional_MSG(const db::Dataset& cds, const db::Dataset& CdsLeiAto, std::string_view MEXER) {
  constexpr std::string_view A = "ExclusaoCreditoAdicional";
  const std::string DECRETO = cds.str("DECRETO");
  const std::string TIPOCREDITO = cds.str("TIPOCREDITO");
  const std::string TIPOEXCLU = cds.str("TIPOEXCLU");
  const std::string resolver = "MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO \r (DECRETO Nº " + DECRETO + ")";
  bool logged = false;
  auto log = [&](std::string_view descricao, const std::string& r) {
    Log(A, descricao, r, line(cds));
    logged = true;
  };

  // Credit type 2 is rejected outright in exclusions, whatever the act says.
  if (TIPOCREDITO == "2")
    log("ERRO 235: O Tipo de Crédito Adicional 2 (Especial) não é válido para esta tabela ", resolver);
  bool known = false;
  // TIPOEXCLU is matched as text against the court's table of exclusion types.
  for (std::string_view t : TIPOEXCLU_TCE) known = known || t == TIPOEXCLU;
  if (!known)
    log("ERRO 236: O Tipo de Exclusão não existe na tabela padrão do TCE.",
        "MÓDULO CONTAS - CADASTRO DE SUPLEMENTAÇÃO \r (DECRETO Nº " + DECRETO + " CONTÉM O TIPO INVÁLIDO " + TIPOEXCLU +
            ")");

  // The decree goes through its integer value so that leading zeros do not block the match: "0012"
  // searches for "12". A non-numeric decree searches with an empty code.
  const std::optional<int64_t> decree = parseInteger(DECRETO);
  const long act = CdsLeiAto.find({"ESCOPO_COD", "TB", "EXCLUIDO_SIMAM"},
                                  {decree ? std::to_string(*decree) : std::string(), "CADDECRETO", "N"});
  // When the decree has no active CADDECRETO act, the scope and year rules are skipped and only
  // the earlier messages count.
  if (act < 0) return logged;
  const auto row = static_cast<size_t>(act);
  const std::string scope = CdsLeiAto.at(row, "ESCOPO_COD").asString();
  bool pair = false;
  // The pair of credit type and act scope must appear in the court's table CREDITO_ESCOPO_TCE.
  for (const CodePair& p : CREDITO_ESCOPO_TCE) pair = pair || (p.first == TIPOCREDITO && p.second == scope);
  if (!pair)
    log("ERRO 231: A combinação entre o Escopo e o Crédito Adicional \rnão segue padrão definido na tabela "
        "TipoCreditoAdicionalXEscopo).",
        resolver);
  const std::string ESCOPO = CdsLeiAto.at(row, "ESCOPO").asString();
  // Acts with scope 2 or 3 pass. Any other scope passes only when its ANOINICIAL equals the
  // working year MEXER, compared as text.
  if (ESCOPO != "2" && ESCOPO != "3" && CdsLeiAto.at(row, "ANOINICIAL").asString() != MEXER)
    log("ERRO 237: A entidade não é consórcio, portanto, a lei não pode \restar vinculado na tabela (LeiAto) com "
        "Escopo diferente de 2-LDO ou 3-LOA e Ano Inicial diferente do ano de trabalho. ",
        resolver);
  return logged;
}

bool AlteracaoOrcamentaria_MSG(db::Connection& db, std::string_view IDPESSOA, std::string_view M, std::string_view A,
                               WaitIndicator* wait) {
  // All three inputs must parse, or invalid_argument is thrown before any query runs or any
  // progress is shown. M is passed through peganumero first, since it arrives quoted.
  const std::optional<int64_t> entity = parseInteger(IDPESSOA);
  const std::optional<int64_t> month = parseInteger(peganumero(std::string(M)));
  const std::optional<int64_t> year = parseInteger(A);
  if (!entity || !month || !year)
    throw std::invalid_argument("AlteracaoOrcamentaria_MSG: entidade, mês ou ano inválido");
  struct Comparison {
    std::string_view lead, condition, prefix, account, accountText;
  };
  // Each entry drives one comparison. It supplies the message texts, an extra filter for the
  // credits query and the ledger account prefix. The supplementary entry adds no filter, so it
  // totals every positive credit of the month.
  static constexpr Comparison comparisons[] = {
      {"REGRA 5160: O total acumulado dos Créditos Adicionais \r com o valor ", "", "5221201", "5.2.2.1.2.01",
       "da conta 5.2.2.1.2.01 (CRÉDITO ADICIONAL SUPLEMENTAR) "},
      {"REGRA 5161: O total acumulado dos Créditos Adicionais Especiais\r com o valor ",
       " AND C.DOTAC = 0 AND C.CREDITO = 'ES'", "5221202", "5.2.2.1.2.02",
       "da conta 5.2.2.1.2.02 (CRÉDITO ADICIONAL ESPECIAL) "},
      {"REGRA 5162: O total acumulado dos Créditos Adicionais ExtraOrdinários\r com o valor ",
       " AND C.DOTAC = 0 AND C.CREDITO = 'EX'", "5221203", "5.2.2.1.2.03",
       "da conta 5.2.2.1.2.03 (CRÉDITO ADICIONAL EXTRAORDINÁRIO) "},
  };
  // The indicator gets one step per comparison, three in all.
  if (wait) wait->open("Aguarde: Verificando Inconsistências.", "Alteração Orçamentária.", std::size(comparisons));
  bool logged = false;
  try {
    for (const Comparison& c : comparisons) {
      // Entity, month and year travel as query parameters; only the fixed condition text of the
      // entry is appended to the SQL.
      const db::Value total = db.scalar(
          "SELECT CAST(COALESCE(SUM(B.VALOR),0) AS NUMERIC(18,2)) FROM DESALD B "
          "INNER JOIN CADDECRETO D ON D.DECRETO = B.DECRETO INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
          "INNER JOIN TABEMPRESA T ON T.EMPRESA = C.EMPRESA "
          "LEFT JOIN VINCODIGO V ON V.VINGRUPO = C.VINGRUPO AND V.VINCODIGO = C.VINCODIGO "
          "LEFT JOIN PR_ASSOCIAFONTES P ON P.CODIGO = V.VINCODIGO_TCE2 "
          "WHERE T.CODAUDESP = ? AND EXTRACT(MONTH FROM D.DTLAN) = ? AND EXTRACT(YEAR FROM D.DTLAN) = ? "
          "AND B.VALOR > 0" +
              std::string(c.condition),
          {*entity, *month, *year});
      const std::string prefix(c.prefix);
      // The ledger side takes its year from CADCLI.MEXER rather than from A. It matches the
      // account by its first prefix-length characters (7 for 5221201) and leaves out IE codes 0, 1
      // and 31 to 34.
      const db::Value ledger = db.scalar(
          "SELECT CAST(COALESCE(SUM(A.DEBIT - A.CREDI),0) AS NUMERIC(18,2)) FROM CONDIA_TCE A "
          "INNER JOIN TABEMPRESA T ON T.EMPRESA = A.UG "
          "WHERE T.CODAUDESP = ? AND EXTRACT(YEAR FROM A.DATAE) = (SELECT CADCLI.MEXER FROM CADCLI) "
          "AND EXTRACT(MONTH FROM A.DATAE) = ? AND A.BALCO IS NOT NULL "
          "AND SUBSTRING(A.BALCO FROM 1 FOR " +
              std::to_string(prefix.size()) +
              ") = ? "
              "AND A.IE NOT IN ('0', '1', '31', '32', '33', '34')",
          {*entity, *month, prefix});
      if (wait) wait->advance();
      // Both sides are compared in whole cents, and the message formats them back with two
      // decimals.
      const int64_t t = cents(total), l = cents(ledger);
      if (t == l) continue;
      Log("AlteracaoOrcamentaria",
          std::string(c.lead) + formatMoney({t, 2}) + " é diferente \r do total de (Débitos - Créditos) " +
              std::string(c.accountText) + "\r com o valor " + formatMoney({l, 2}) +
              " contabilizado no módulo Diário.\r Mês: " + std::string(M),
          " 1 - Verifique os valores informados de Débito e Crédito para a conta iniciada com " +
              std::string(c.account) +
              " \r do módulo Diário Razão.\r 2 - Verifique os valores de Suplementação no "
              "Módulo Contas. ",
          1);
      logged = true;
    }
  } catch (...) {
    if (wait) wait->close();
    throw;
  }
  if (wait) wait->close();
  return logged;
}

}  // namespace quirana::TMSG
