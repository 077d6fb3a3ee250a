/*
 * Validates the multi-year plan data for the court's files in two ways. Record checks read the
 * writer's current row and log each broken rule with that row's number. Period checks query the
 * movements of one entity, month and year themselves, walk the rows and log per row. Every check
 * answers whether it logged anything. The local helpers give integer-table membership, the row
 * number, rounding to cents and the shared WHERE clause on IDPESSOA and the month and year of
 * DTMOV.
 */
#include "validation/checks_ppa.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "common/decimal.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

// A code read as an integer; a value that is no integer is in no set.
bool intIn(std::string_view text, std::initializer_list<int> codes) {
  // A blank or non-numeric code yields an empty optional and so fails every set; a numeric code is
  // compared as a number, not as text.
  const std::optional<int64_t> v = parseInteger(text);
  return v && std::find(codes.begin(), codes.end(), *v) != codes.end();
}

// The dataset's record number of the current row, narrowed to int, is the line every record
// message of these checks carries.
int linha(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// Money rounded to cents, half away from zero, as the currency type keeps it.
Decimal cents(const Decimal& d) {
  // Worked: 12.345 (units 12345, scale 3) gives divisor 10, rest 5 and units 1234, and since 5*2
  // >= 10 it becomes 1235, that is 12.35. A scale below 2 is only widened, so 1.5 (15, scale 1)
  // becomes 150.
  int64_t units = d.units;
  for (int s = d.scale; s < 2; ++s) units *= 10;
  if (d.scale > 2) {
    int64_t divisor = 1;
    for (int s = 2; s < d.scale; ++s) divisor *= 10;
    const int64_t rest = units % divisor;
    units /= divisor;
    // C++ division truncates toward zero, so the rest's sign marks a negative value even when the
    // quotient is zero: -0.005 (units -5, scale 3) leaves units 0 and rest -5, and the rest's sign
    // rounds it to -0.01.
    if ((rest < 0 ? -rest : rest) * 2 >= divisor) units += units < 0 || rest < 0 ? -1 : 1;
  }
  return {units, 2};
}

std::string periodCondition(const std::string& alias, const std::string& IDPESSOA, const std::string& M,
                            const std::string& A) {
  // The three values are spliced into the SQL text as given, relying on the header's rule that
  // they are digits; the month keeps the generator's quoted form.
  return " WHERE " + alias + ".IDPESSOA = " + IDPESSOA + " AND EXTRACT(MONTH FROM " + alias + ".DTMOV) = " + M +
         " AND EXTRACT(YEAR FROM " + alias + ".DTMOV) = " + A;
}

}  // namespace

bool Programa_MSG(const db::Dataset&) { return false; }

bool IndicadorXObjetivoMilenio_MSG(const db::Dataset& cds) {
  const std::string goal = cds.str("OBJET_MILENIO");
  // Only an unknown goal code is logged; the lookup uses the raw text of OBJET_MILENIO.
  if (inTable(goal, OBJET_MILENIO_TCE)) return false;
  Log("IndicadorXObjetivoMilenio",
      "ERRO 47: O código do Objetivo do Milênio não existe na Tabela padrão TCE ObjetivoMilenio",
      "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(OBJETIVO DO MILÊNIO Nº " + goal +
          " INFORMADO PARA A META (INDICADOR) Nº )" + cds.str("CODMETA"),
      linha(cds));
  return true;
}

bool MedidaEsperadaObjetivoMilenio_MSG(const db::Dataset& cds) {
  bool found = false;
  const std::string goal = cds.str("OBJET_MILENIO");
  // The goal and the unit of measure are tested independently, so one row can log both ERRO 49 and
  // ERRO 50.
  if (!inTable(goal, OBJET_MILENIO_TCE)) {
    Log("MedidaEsperadaObjetivoMilenio",
        "ERRO 49: O código do Objetivo do Milênio não existe na Tabela padrão TCE ObjetivoMilenio",
        "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(OBJETIVO DO MILÊNIO Nº " + goal + ")", linha(cds));
    found = true;
  }
  const std::string medida = cds.str("MEDIDA");
  if (!inTable(medida, MEDIDA_TCE)) {
    Log("MedidaEsperadaObjetivoMilenio",
        "ERRO 50: Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE UnidadeMedida. ",
        "MÓDULO PPA - CADASTRO DE UNIDADE DE MEDIDA (CÓDIGO TIPO MEDIDA Nº " + medida + ")", linha(cds));
    found = true;
  }
  return found;
}

bool MovimentoAcaoAno_MSG(const db::Dataset& cds) {
  bool found = false;
  const std::string key = "(CÓDIGO LEI Nº " + cds.str("CODLEI") + ", AÇÃO Nº " + cds.str("CODACAO");
  const Decimal meta = cds.field("META").asDecimal();
  // Only the sign of the scaled units is tested, so zero passes and any negative amount, however
  // small, is logged.
  if (meta.units < 0) {
    Log("MovimentoAcaoAno", "ERRO 68: A Meta Física apresenta valor negativo ",
        "MÓDULO PPA - CADASTRO DE PROGRAMAS E AÇÕES DO PPA \r" + key + ", COM VALOR DA META FÍSICA " +
            cds.str("META") + " )",
        linha(cds));
    found = true;
  }
  const Decimal recurso = cds.field("RECURSO").asDecimal();
  if (recurso.units < 0) {
    Log("MovimentoAcaoAno", "ERRO 69: O código do Objetivo do Milênio não existe na Tabela padrão TCE ObjetivoMilenio",
        "MÓDULO PPA - CADASTRO DE PROGRAMAS E AÇÕES DO PPA \r" + key + ", COM VALOR DE RECURSO " +
            cds.str("RECURSO") + " )",
        linha(cds));
    found = true;
  }
  // Justification is required for every movement type other than the exact text "1"; a JUSTIFICA
  // made only of blanks counts as missing.
  if (cds.str("IDTipoMovimento") != "1" && isBlank(cds.str("JUSTIFICA"))) {
    Log("MovimentoAcaoAno", "ERRO 71: Não foi informado a justificativa na lei do programa. ",
        "CADASTRO DE LEI DO PPA/LDO " + key + ")", linha(cds));
    found = true;
  }
  return found;
}

bool MovimentoIndicador_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                               const std::string& A) {
  db::Dataset q = db.query(
      "SELECT A.TIPOINDICADOR AS TIPOINDIC, A.TIPONATUREZA AS NATURINDIC, A.NOTA AS JUSTIFICA, A.MEDIDA, "
      "A.PUBLICOALVO AS TCE_PUBLICO, C.PROGRAMA, A.CODLEI, A.TIPOMOV AS IDTipoMovimento, A.CODMETA AS INDICADOR "
      "FROM PR_MOVIMENTOINDICADOR A INNER JOIN PPA_METAS B ON B.CODMETA = A.CODMETA "
      "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG" +
      periodCondition("A", IDPESSOA, M, A));
  if (q.empty()) return SequenciaNaoAtualizada("MovimentoIndicador", "MOVIMENTO INDICADOR", 0);
  // Type and nature are concatenated before the lookup: type "10" with nature "H" gives "10H",
  // which is listed, while "1" with "H" gives "1H", which is not.
  static constexpr std::array<std::string_view, 12> kTipoXNatureza = {"1E", "2E", "3E", "4E",  "5S",  "6S",
                                                                      "7H", "8H", "9H", "10H", "11H", "999O"};
  bool found = false;
  for (q.first(); !q.eof(); q.next()) {
    const std::string lei = q.str("CODLEI"), programa = q.str("PROGRAMA"), indicador = q.str("INDICADOR");
    if (!inTable(q.str("TIPOINDIC") + q.str("NATURINDIC"), kTipoXNatureza)) {
      Log("MovimentoIndicador",
          "ERRO 16: A combinação entre Tipo de Indicador e Natureza do Indicador não existe na tabela padrão do "
          "TCE. \rTabela padrão TCE TipoXNaturezaIndicador",
          "MÓDULO PPA - CADASTRO DE PROGRAMAS DO PPA/LDO - (CÓDIGO LEI Nº " + lei + ", PROGRAMA Nº " + programa +
              ", META (INDICADOR) Nº " + indicador + ")",
          linha(q));
      found = true;
    }
    const std::string publico = q.str("TCE_PUBLICO");
    const std::string publicoResolver = "MÓDULO PPA - CADASTRO DE PROGRAMAS E METAS DO PPA \r(PROGRAMA Nº " + programa +
                                        ", INDICADOR Nº " + indicador + ")";
    // An empty public gets the not-informed message; any other text falls to the table test of
    // codes 1 to 10.
    if (publico.empty()) {
      Log("MovimentoIndicador", "ERRO 17: O tipo do público alvo não foi informado no cadastro.", publicoResolver,
          linha(q));
      found = true;
    } else if (!intIn(publico, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) {
      Log("MovimentoIndicador",
          "ERRO 17: O tipo do público alvo não existe na tabela padrão do TCE.\rTabela padrão TCE TipoPublicoAlvo",
          publicoResolver, linha(q));
      found = true;
    }
    if (q.str("IDTipoMovimento") != "1" && isBlank(q.str("JUSTIFICA"))) {
      Log("MovimentoIndicador", "ERRO 19: Não foi informado a justificativa na lei ligada ao indicador e programa. ",
          "MÓDULO PPA - CADASTRO DE LEI DO PPA/LDO (CÓDIGO LEI Nº " + lei + ", PROGRAMA Nº " + programa + ")",
          linha(q));
      found = true;
    }
    // Here the unit comes from the movement row itself, so a missing or unknown MEDIDA is reported
    // with its law, program and indicator.
    if (!inTable(q.str("MEDIDA"), MEDIDA_TCE)) {
      Log("MovimentoIndicador",
          "ERRO 1457: Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE. ",
          "MÓDULO PPA - CADASTRO DE UNIDADE DE MEDIDA (CÓDIGO LEI Nº " + lei + ", PROGRAMA Nº " + programa +
              ", META (INDICADOR) Nº " + indicador + ")",
          linha(q));
      found = true;
    }
  }
  return found;
}

bool MovimentoPrograma_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                           const std::string& A) {
  db::Dataset q = db.query(
      "SELECT A.PROGRAMA, A.CODLEI, A.IDPESSOA, A.SEQ_ORDCRO AS SEQ, A.FINALISTICO, A.OBJETIVO, "
      "A.TIPOMOV AS IDTipoMovimento, A.DESCRICAO AS NOMEPROGRAMA, A.DTMOV AS DATA, A.NOTA AS JUSTIFICA "
      "FROM PR_MOVIMENTOPROGRAMA A" +
      periodCondition("A", IDPESSOA, M, A));
  if (q.empty()) return SequenciaNaoAtualizada("MovimentoPrograma", "MOVIMENTO PROGRAMA", 0);
  bool found = false;
  for (q.first(); !q.eof(); q.next()) {
    const std::string key = "(CÓDIGO LEI Nº " + q.str("CODLEI") + ", PROGRAMA Nº " + q.str("PROGRAMA") + ")";
    if (q.str("IDTipoMovimento") != "1" && isBlank(q.str("JUSTIFICA"))) {
      Log("MovimentoPrograma", "ERRO 5: Não foi informado a justificativa na lei do programa. ",
          "CADASTRO DE LEI DO PPA/LDO " + key, linha(q));
      found = true;
    }
    const std::string finalistico = q.str("FINALISTICO");
    // FINALISTICO must be exactly "S" or "N"; lower case or blank values log ERRO 10.
    if (finalistico != "S" && finalistico != "N") {
      Log("MovimentoPrograma", "ERRO 10: Valor inválido para o programa finalístico.",
          "CADASTRO DE PROGRAMA DO PPA/LDO " + key, linha(q));
      found = true;
    }
  }
  return found;
}

bool MovimentoAcao_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M, const std::string& A) {
  // The joins to the action, program and project tables are LEFT joins, so a movement whose action
  // is not in the plan still appears, with those joined columns null.
  db::Dataset q = db.query(
      "SELECT C.PROGRAMA, B.PROJATIV, D.UNIDADE, A.CODACAO, A.CODLEI, A.SEQ_ORDCRO, A.FUNCAO, A.SUBFUNCAO, "
      "A.TIPOMOV AS IDTIPOMOVIMENTO, A.DTMOV AS DTMOVIMENTO, A.NATUREZA AS NATUREZAACAO, "
      "A.TIPOEXECUCAO AS TIPOEXEC, A.TIPOACAO, A.ACAOCONTINUA AS ACAO_CONTINUA, A.DESCRICAO AS DESCR_ACAO, "
      "A.CODPRODUTO, A.MEDIDA, A.DTINICIO AS INICIO, A.DTFIM AS FIM, A.NOTA AS JUSTIFICA "
      "FROM PR_MOVIMENTOACAO A LEFT JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO "
      "LEFT JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG LEFT JOIN TABPROJATIV D ON D.PROJATIV = B.PROJATIV" +
      periodCondition("A", IDPESSOA, M, A));
  if (q.empty()) return SequenciaNaoAtualizada("MovimentoAcao", "MOVIMENTO AÇÃO", 0);
  bool found = false;
  for (q.first(); !q.eof(); q.next()) {
    const std::string programa = q.str("PROGRAMA"), acao = q.str("CODACAO");
    const std::string suporte = "MÓDULO PPA - INFORMAR IMEDIATAMENTE O SUPORTE DA TALDOREN.\r(PROGRAMA Nº " + programa +
                                ", AÇÃO Nº " + acao + ")";
    if (!inTable(q.str("MEDIDA"), MEDIDA_TCE)) {
      Log("MovimentoAcao", "Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE. ",
          "MÓDULO PPA - CADASTRO DE UNIDADE DE MEDIDA (SIGLA " + q.str("UNIDADE") + ")", linha(q));
      found = true;
    }
    // CODPRODUTO is only tested for emptiness, unlike the coded fields below.
    if (q.str("CODPRODUTO").empty()) {
      Log("MovimentoAcao", "ERRO 36: O código da Natureza da Ação não existe na tabela padrão do TCE. ",
          "MÓDULO PPA - CADASTRO DE PROJETO E ATIVIDADE.\r(PROGRAMA Nº " + programa + ", AÇÃO Nº " + acao +
              ", PROJETO ATIVIDADE Nº " + q.str("PROJATIV") + ")",
          linha(q));
      found = true;
    }
    const std::string natureza = q.str("NATUREZAACAO");
    // An empty nature is accepted, and only a present code must be 1, 2, 3 or 99. The execution
    // type and action type below have no such exception: an empty value fails intIn and is logged.
    if (!natureza.empty() && !intIn(natureza, {1, 2, 3, 99})) {
      Log("MovimentoAcao",
          "ERRO 36: O código da Natureza da Ação não existe na tabela padrão do TCE.\rTabela padrão TCE NaturezaAcao",
          suporte, linha(q));
      found = true;
    }
    if (!intIn(q.str("TIPOEXEC"), {1, 2, 99})) {
      Log("MovimentoAcao",
          "ERRO 37: O código do Tipo de Execução da Ação não existe na tabela padrão do TCE.\rTabela padrão TCE "
          "TipoExecucaoAcao",
          suporte, linha(q));
      found = true;
    }
    if (!intIn(q.str("TIPOACAO"), {1, 2, 3, 4, 5, 6, 7, 99})) {
      Log("MovimentoAcao",
          "ERRO 38: O código do Tipo da Ação não existe na tabela padrão do TCE.\rTabela padrão TCE TipoAcao", suporte,
          linha(q));
      found = true;
    }
    if (q.str("IDTIPOMOVIMENTO") != "1" && isBlank(q.str("JUSTIFICA"))) {
      Log("MovimentoAcao", "ERRO 41: Não foi informado a justificativa na lei do programa. ",
          "CADASTRO DE LEI DO PPA/LDO (CÓDIGO LEI Nº " + q.str("CODLEI") + ", PROGRAMA Nº " + programa + ", AÇÃO Nº " +
              acao + ")",
          linha(q));
      found = true;
    }
  }
  return found;
}

bool ProgramaXIndicador_MSG_FECHAMENTO(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                                       const std::string& A) {
  // Only finalistic programs ('S') moved in the period are read. Unlike the other period checks, a
  // period without movements yields no message here.
  db::Dataset q = db.query("SELECT A.PROGRAMA FROM PR_MOVIMENTOPROGRAMA A" + periodCondition("A", IDPESSOA, M, A) +
                           " AND A.FINALISTICO = 'S'");
  bool found = false;
  for (q.first(); !q.eof(); q.next()) {
    const std::string programa = q.str("PROGRAMA");
    // The program code comes from the database: bound, so any text is safe.
    const db::Dataset metas = db.query(
        "SELECT A.CODMETA FROM PPA_METAS A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG WHERE B.PROGRAMA = ?",
        {db::Value(programa)});
    // An indicator of any plan program with the same PROGRAMA code satisfies the rule; one query
    // runs per program row.
    if (!metas.empty()) continue;
    Log("ProgramaXIndicador",
        "REGRA 5015: Programa da Lei do Plano Plurianual - PPA é Finalístico e não possui Meta informada. ",
        "Informe a meta para o programa.\rMÓDULO PPA - CADASTRO DE METAS/PROGRAMAS DO PPA (PROGRAMA Nº " + programa +
            ")",
        linha(q));
    found = true;
  }
  return found;
}

bool MovimentoAcaoAno_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                             const std::string& A) {
  // Ledger side: debits minus credits of the month's entries with IE = 2 in accounts whose BALCO
  // starts with 511, for the units whose CODAUDESP is the entity's code. The year comes from
  // CADCLI.MEXER, not from A. The result is rounded to cents so that it can be compared exactly.
  const Decimal ledger = cents(db.scalar("SELECT CAST(COALESCE(SUM(A.DEBIT),0) AS NUMERIC(18,2)) - "
                                         "CAST(COALESCE(SUM(A.CREDI),0) AS NUMERIC(18,2)) FROM CONDIA_TCE A "
                                         "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG WHERE B.CODAUDESP = " +
                                         IDPESSOA + " AND A.IE = 2 AND EXTRACT(MONTH FROM A.DATAE) = " + M +
                                         " AND EXTRACT(YEAR FROM A.DATAE) = (SELECT CADCLI.MEXER FROM CADCLI)"
                                         " AND A.BALCO IS NOT NULL AND SUBSTRING(A.BALCO FROM 1 FOR 3) = '511'")
                                   .asDecimal());
  // Plan side: the yearly columns ANO1 to ANO4 of the actions moved in the period, summed per
  // initial year of their PPA law.
  const db::Dataset plan = db.query(
      "SELECT E.ANOINI AS ANO, SUM(B.ANO1) AS ANO1, SUM(B.ANO2) AS ANO2, SUM(B.ANO3) AS ANO3, SUM(B.ANO4) AS ANO4 "
      "FROM PR_MOVIMENTOACAO A LEFT JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO "
      "LEFT JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG LEFT JOIN TABPROJATIV D ON D.PROJATIV = B.PROJATIV "
      "INNER JOIN PPA_CADASTRO E ON E.CODLEI = A.CODLEI AND E.MODULO = 'PPA'" +
      periodCondition("A", IDPESSOA, M, A) + " GROUP BY E.ANOINI");
  // Each plan contributes the column of the year; a plan that does not cover
  // the year contributes nothing.
  int64_t total = 0;
  for (size_t r = 0; r < plan.size(); ++r) {
    const db::Value& ano = plan.at(r, "ANO");
    if (ano.isNull()) continue;
    // The offset picks the column: a plan starting in year Y checked for year Y+2 gives offset 2
    // and reads ANO3. Years before Y or after Y+3 are skipped. A must be digits, or std::stoll
    // throws.
    const int64_t offset = std::stoll(A) - ano.asInt();
    if (offset < 0 || offset > 3) continue;
    // Each column is rounded to cents before adding, so total and ledger.units are both counts of
    // cents and are compared as integers.
    total += cents(plan.at(r, "ANO" + std::to_string(offset + 1)).asDecimal()).units;
  }
  if (total == ledger.units) return false;
  Log("MovimentoAcaoAno",
      "REGRA 5031: A soma de todas as ações do PPA de " + formatMoney({total, 2}) +
          " é diferente do total de (Débitos - Créditos) " + formatMoney(ledger) +
          " contabilizados no módulo Diário para a conta 5.1.1 - PPA-APROVADO.",
      "1 - Verifique os valores informados para as ações do PPA e os valores informados de Débito e Crédito para as "
      "contas 5.1.1 do módulo Diário Razão.\r2 - Execute a atualização de sequência para a opção Movimento Acão no "
      "Módulo TCE PR. \rMÓDULO PPA - CADASTRO DE AÇÕES/PROGRAMAS DO PPA E MÓDULO DIÁRIO RAZÃO.",
      1);
  return true;
}

bool MedidaEsperadaObjetivoMilenio_MSG5025(db::Connection& db) {
  // All goals of all plans are read, without any entity or period filter.
  const db::Dataset q = db.query("SELECT DISTINCT A.OBJET_MILENIO AS \"COD\" FROM PPA_METAS A ORDER BY 1");
  bool found = false;
  for (int goal = 1; goal <= 8; ++goal) {
    if (q.find({"COD"}, {std::to_string(goal)}) >= 0) continue;
    Log("MedidaEsperadaObjetivoMilenio",
        "REGRA 5025: Objetivo do milênio Nº " + std::to_string(goal) + " não foi cadastrado na Meta/Indicador do PPA",
        "Informe o objetivo do milênio para o indicador do PPA.\rMÓDULO PPA - CADASTRO DE METAS/PROGRAMAS DO PPA", 0);
    found = true;
  }
  return found;
}

}  // namespace quirana::TMSG
