// Planejamento files of the multi-year plan (PPA): programs, indicators and
// actions, their movements, links and cancellations, the millennium goals,
// and the budget projects and activities.
#include <filesystem>
#include <functional>
#include <string>

#include "database/packet_dataset.hpp"
#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "validation/checks_ppa.hpp"

namespace quirana::records {
namespace {

using generator::Field;
using generator::MonthlyRun;
using generator::raw;

// The condition that holds only when the selected month is January.
std::string january(MonthlyRun& run) { return run.state().Mes + " = '01' "; }

std::string monthOf(MonthlyRun& run, const std::string& column) {
  return "EXTRACT(MONTH FROM " + column + ") = " + run.state().Mes;
}

std::string monthAndYearOf(MonthlyRun& run, const std::string& column) {
  return monthOf(run, column) + " AND EXTRACT(YEAR FROM " + column + ") = " + run.state().Mexer;
}

// The court's code of a law known to the accounting product by its code and
// table.
std::string lawCode(MonthlyRun& run, const std::string& codlei, const std::string& table) {
  return db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {codlei, table, "N"});
}

// Inclusions (1) and exclusions (3) carry no law of their own.
std::string movementLaw(const std::string& tipoMovimento, const std::string& law) {
  return tipoMovimento == "1" || tipoMovimento == "3" ? std::string() : law;
}

// Opening package: after the query's lines, the indicators of the previous
// year's plan that the user keeps in the data folder, in the order of their
// base date, each written with the plan law's code.
void previousYearIndicators(MonthlyRun& run,
                            const std::function<std::vector<Field>(const db::Dataset&, const std::string&)>& fields) {
  if (!run.state().Abertura || run.cancelled()) return;
  const std::filesystem::path file = findFileNoCase(run.dm().config().CaminhoDB("D"), "IndicadorExercicioAnterior.xml");
  if (!std::filesystem::is_regular_file(file)) return;
  const db::Dataset plan = run.dm().Conexao().query("SELECT CODLEI FROM PPA_CADASTRO WHERE MODULO = 'PPA' ");
  const std::string planLaw =
      lawCode(run, plan.empty() ? std::string() : plan.at(0, "CODLEI").asString(), "PPA_CADASTRO");
  db::Dataset indicators = packetDataset(loadDataPacket(file), "DATABASE");
  run.eachRow(indicators, [&](db::Dataset& r) { run.line(fields(r, planLaw)); });
}

void Programa(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Programa")) return;
  run.query("SELECT 'PPA_CADASTRO' AS TB, A.PROGRAMA, A.CODLEI_LDO AS CODLEI FROM PPA_PROGRAMA A WHERE " +
            january(run) +
            "UNION ALL "
            "SELECT 'PPA_CADASTRO' AS TB, A.PROGRAMA, A.CODLEI FROM PPA_PROGRAMA A WHERE " +
            january(run) +
            "UNION ALL "
            "SELECT DISTINCT 'CAD_LEISDIVERSAS' AS TB, A.PROGRAMA, B.CODLEI_DIVERSAS AS CODLEI FROM PPA_PROGRAMA A "
            "INNER JOIN PPA_ACOES B ON B.CODPROG = A.CODPROG WHERE B.CODLEI_DIVERSAS IS NOT NULL");
  const auto& s = run.state();
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::Programa_MSG(q));
    run.line({{s.IDPESSOA, "S", 7}, {q.str("PROGRAMA"), "N", 4}, {lawCode(run, q.str("CODLEI"), q.str("TB")), "S", 7}});
  });
}

void MovimentoPrograma(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoPrograma")) return;
  const auto& s = run.state();
  run.query(
      "SELECT A.TABELA AS TB, A.PROGRAMA, A.CODLEI, A.FINALISTICO, A.OBJETIVO, A.TIPOMOV AS IDTipoMovimento, "
      "A.DESCRICAO AS NOMEPROGRAMA, A.DTMOV AS DATA, A.NOTA FROM PR_MOVIMENTOPROGRAMA A WHERE A.IDPESSOA = " +
      s.IDPESSOA + " AND " + monthAndYearOf(run, "A.DTMOV"));
  run.eachRow([&](db::Dataset& q) {
    const std::string law = lawCode(run, q.str("CODLEI"), q.str("TB"));
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("PROGRAMA"), "N", 4},
              {law, "S", 7},
              {"1", "S", 2},
              {q.str("IDTipoMovimento"), "N", 1},
              {q.str("DATA"), "DTRACO", 10},
              {q.str("NOMEPROGRAMA"), "S", 250},
              {q.str("FINALISTICO"), "S", 1},
              {q.str("OBJETIVO"), "S", 250},
              {movementLaw(q.str("IDTipoMovimento"), law), "S", 7},
              {q.str("NOTA"), "S", 250}});
  });
}

void Indicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Indicador")) return;
  const auto& s = run.state();
  run.query(
      "SELECT A.CODMETA AS INDICADOR, A.CODLEI FROM PPA_METAS A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI "
      "WHERE B.MODULO = 'PPA'");
  run.eachRow([&](db::Dataset& q) {
    run.line(
        {{s.IDPESSOA, "S", 7}, {q.str("INDICADOR"), "S", 4}, {lawCode(run, q.str("CODLEI"), "PPA_CADASTRO"), "S", 7}});
  });
  previousYearIndicators(run, [&](const db::Dataset& f, const std::string& planLaw) {
    return std::vector<Field>{{s.IDPESSOA, "S", 7}, {f.str("CODIGOINDICADOR"), "S", 4}, {planLaw, "S", 7}};
  });
}

void MovimentoIndicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoIndicador")) return;
  const auto& s = run.state();
  run.query(
      "SELECT C.PROGRAMA, A.CODMETA, A.CODLEI, A.TIPOINDICADOR AS TIPOINDIC, A.TIPONATUREZA AS NATURINDIC, "
      "A.PUBLICOALVO AS TCE_PUBLICO, A.TIPOMOV AS IDTipoMovimento, A.DESCRICAO AS NOMEINDICADOR, "
      "A.DTMOV AS DTMOVIMENTO, A.NOTA AS JUSTIFICA, A.DTBASE, CAST(A.MEDIDAESPERADA AS NUMERIC(18,2)) AS "
      "MEDIDAINICIAL, A.MEDIDA FROM PR_MOVIMENTOINDICADOR A INNER JOIN PPA_METAS B ON B.CODMETA = A.CODMETA "
      "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG WHERE A.IDPESSOA = " +
      s.IDPESSOA + " AND " + monthAndYearOf(run, "A.DTMOV"));
  run.eachRow([&](db::Dataset& q) {
    const std::string law = lawCode(run, q.str("CODLEI"), "PPA_CADASTRO");
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODMETA"), "S", 4},
              {law, "S", 7},
              {"1", "S", 2},
              {q.str("IDTipoMovimento"), "N", 1},
              {q.str("DTMOVIMENTO"), "DTRACO", 10},
              {q.str("TIPOINDIC"), "S", 3},
              {q.str("NATURINDIC"), "S", 1},
              {q.str("NOMEINDICADOR"), "S", 250},
              {q.str("TCE_PUBLICO"), "S", 3},
              {q.str("DTBASE"), "DTRACO", 10},
              {q.str("MEDIDA"), "S", 3},
              {q.str("MEDIDAINICIAL"), "V", 14},
              {movementLaw(q.str("IDTipoMovimento"), law), "S", 7},
              {q.str("JUSTIFICA"), "S", 250}});
  });
  previousYearIndicators(run, [&](const db::Dataset& f, const std::string& planLaw) {
    return std::vector<Field>{{s.IDPESSOA, "S", 7},
                              {f.str("CODIGOINDICADOR"), "S", 4},
                              {planLaw, "S", 7},
                              {"1", "S", 2},
                              {f.str("TIPOMOVIMENTO"), "N", 1},
                              {f.str("DATAMOVIMENTO"), "DTRACO", 10},
                              {f.str("TIPOINDICADOR"), "S", 3},
                              {f.str("NATUREZAINDICADOR"), "S", 1},
                              {f.str("DESCRICAO"), "S", 250},
                              {f.str("TIPOPUBLICOALVO"), "S", 3},
                              {f.str("DATABASE"), "DTRACO", 10},
                              {f.str("UNIDADEMEDIDA"), "S", 3},
                              {f.str("MEDIDAINICIAL"), "V", 14},
                              {movementLaw(f.str("TIPOMOVIMENTO"), f.str("CTRLLEIATOMOVIMENTO")), "S", 7},
                              {f.str("NOTAEXPLICATIVA"), "S", 250}};
  });
}

// The indicator's measure for the financial year, among the four yearly
// columns of the plan, as a query column.
std::string measureOfTheYear(const std::string& a, const std::string& b) {
  std::string sql = "CASE (SELECT MEXER FROM CADCLI) - " + b + ".ANOINI";
  for (int i = 0; i < 4; ++i)
    sql += " WHEN " + std::to_string(i) + " THEN CAST(" + a + ".ANO" + std::to_string(i + 1) + " AS NUMERIC(18,2))";
  return sql + " END AS MEDIDA_ESPERADA";
}

void MedidaEsperadaIndicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MedidaEsperadaIndicador")) return;
  const auto& s = run.state();
  const std::string columns =
      "SELECT A.CODMETA, A.CODLEI, CASE WHEN B.MODULO = 'PPA' THEN B.ANOFIM ELSE B.ANOINI END AS ANOBASE, " +
      measureOfTheYear("A", "B");
  run.query(columns +
            " FROM PPA_METAS A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI WHERE (B.MODULO = 'PPA' AND " +
            january(run) + ") OR (A.TIPO_LANC = 'IN' AND " + monthOf(run, "B.DTINIALT") + ") UNION ALL " + columns +
            " FROM PPA_METAALT A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI WHERE " + monthOf(run, "B.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODMETA"), "S", 4},
              {lawCode(run, q.str("CODLEI"), "PPA_CADASTRO"), "S", 7},
              {q.str("ANOBASE"), "N", 4},
              {q.str("MEDIDA_ESPERADA"), "V", 14}});
  });
  previousYearIndicators(run, [&](const db::Dataset& f, const std::string& planLaw) {
    return std::vector<Field>{{s.IDPESSOA, "S", 7},
                              {f.str("CODIGOINDICADOR"), "S", 4},
                              {planLaw, "S", 7},
                              {s.Mexer, "N", 4},
                              {f.str("MEDIDAESPERADA"), "V", 14}};
  });
}

void ProgramaXIndicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProgramaXIndicador")) return;
  const auto& s = run.state();
  run.check(TMSG::ProgramaXIndicador_MSG_FECHAMENTO(run.dm().Conexao(), s.IDPESSOA, s.Mes, s.Mexer));
  const std::string columns =
      "SELECT B.PROGRAMA, A.CODMETA, A.CODLEI AS LEI_META, A.CODPROG, B.CODLEI AS LEI_PROG FROM ";
  const std::string joins =
      " A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI ";
  run.query(columns + "PPA_METAS" + joins + "WHERE C.MODULO = 'PPA' AND " + january(run) + "UNION ALL " + columns +
            "PPA_METAALT" + joins + "WHERE " + monthAndYearOf(run, "C.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("PROGRAMA"), "N", 4},
              {lawCode(run, q.str("LEI_PROG"), "PPA_CADASTRO"), "S", 7},
              {q.str("CODMETA"), "S", 4},
              {lawCode(run, q.str("LEI_META"), "PPA_CADASTRO"), "S", 7}});
  });
  previousYearIndicators(run, [&](const db::Dataset& f, const std::string& planLaw) {
    return std::vector<Field>{{s.IDPESSOA, "S", 7},
                              {f.str("PROGRAMA"), "N", 4},
                              {planLaw, "S", 7},
                              {f.str("CODIGOINDICADOR"), "S", 4},
                              {planLaw, "S", 7}};
  });
}

void CancelamentoProgramaXIndicador(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CancelamentoProgramaXIndicador")) return;
  const auto& s = run.state();
  run.query(
      "SELECT A.CODMETA, A.CODLEI AS LEI_META, B.PROGRAMA, B.CODLEI AS LEI_PROG, C.DTINIALT AS DTCANC, "
      "CAST(SUBSTRING(C.JUSTIFICA FROM 1 FOR 250) AS VARCHAR(250)) AS JUSTIFICA FROM PPA_METAALT A "
      "INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI "
      "WHERE A.SITUACAO = 'EX' AND " +
      monthAndYearOf(run, "C.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("PROGRAMA"), "N", 4},
              {lawCode(run, q.str("LEI_PROG"), "PPA_CADASTRO"), "S", 7},
              {q.str("CODMETA"), "N", 4},
              {lawCode(run, q.str("LEI_META"), "PPA_CADASTRO"), "S", 7},
              {q.str("DTCANC"), "DTRACO", 10},
              {q.str("JUSTIFICA"), "S", 250},
              {"", "S", 7}});
  });
}

void IndicadorXObjetivoMilenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("IndicadorXObjetivoMilenio")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT A.CODMETA, A.CODLEI, A.OBJET_MILENIO FROM PPA_METAS A WHERE A.OBJET_MILENIO IS NOT NULL AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT A.CODMETA, A.CODLEI, B.OBJET_MILENIO FROM PPA_METAALT A "
      "INNER JOIN PPA_METAS B ON B.CODMETA = A.CODMETA INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI WHERE " +
      monthOf(run, "C.DTINIALT") + " AND B.OBJET_MILENIO IS NOT NULL");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::IndicadorXObjetivoMilenio_MSG(q));
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODMETA"), "S", 4},
              {lawCode(run, q.str("CODLEI"), "PPA_CADASTRO"), "S", 7},
              {q.str("OBJET_MILENIO"), "S", 2}});
  });
  previousYearIndicators(run, [&](const db::Dataset& f, const std::string& planLaw) {
    return std::vector<Field>{
        {s.IDPESSOA, "S", 7}, {f.str("CODIGOINDICADOR"), "S", 4}, {planLaw, "S", 7}, {f.str("OBJET_MILENIO"), "S", 2}};
  });
}

void MedidaEsperadaObjetivoMilenio(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MedidaEsperadaObjetivoMilenio")) return;
  const auto& s = run.state();
  if (s.Abertura) run.check(TMSG::MedidaEsperadaObjetivoMilenio_MSG5025(run.dm().Conexao()));
  run.query(
      "SELECT A.OBJET_MILENIO, C.TCEMT_COD AS MEDIDA, B.ANOINI, CAST(SUM(A.ANO1) AS NUMERIC(14,2)) AS ANO1, "
      "CAST(SUM(A.ANO2) AS NUMERIC(14,2)) AS ANO2, CAST(SUM(A.ANO3) AS NUMERIC(14,2)) AS ANO3, "
      "CAST(SUM(A.ANO4) AS NUMERIC(14,2)) AS ANO4 FROM PPA_METAS A INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI "
      "INNER JOIN CADUNIMEDIDA C ON C.SIGLA = A.UNIDADE WHERE A.OBJET_MILENIO IS NOT NULL AND " +
      january(run) + "GROUP BY 1,2,3");
  run.eachRow([&](db::Dataset& q) {
    // A year outside the plan has no measure: the field stays empty rather
    // than repeating another goal's value.
    Field measure = raw("");
    const std::string anoini = q.str("ANOINI");
    for (int i = 0; i < 4 && !anoini.empty(); ++i)
      if (s.Mexer == std::to_string(q.field("ANOINI").asInt() + i)) {
        measure = {q.str("ANO" + std::to_string(i + 1)), "V", 14};
        break;
      }
    run.check(TMSG::MedidaEsperadaObjetivoMilenio_MSG(q));
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("OBJET_MILENIO"), "S", 2},
              {s.Mexer, "N", 4},
              {q.str("MEDIDA"), "S", 3},
              measure});
  });
}

void Acao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Acao")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, C.CODLEI_LDO AS CODLEI "
      "FROM PPA_ACOES A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG INNER JOIN PPA_CADASTRO D ON D.CODLEI = C.CODLEI_LDO "
      "WHERE D.MODULO IN ('LDO') AND " +
      january(run) +
      "UNION "
      "SELECT DISTINCT 'CAD_LEISDIVERSAS' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, A.CODLEI_DIVERSAS AS CODLEI "
      "FROM PPA_ACOES A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG WHERE A.CODLEI_DIVERSAS IS NOT NULL AND " +
      january(run) +
      "UNION "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, A.CODLEI "
      "FROM PPA_ACOES A INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE D.MODULO IN ('PPA') AND " +
      january(run) +
      "UNION "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, A.CODLEI "
      "FROM PPA_ACOES A INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE A.TIPO_LANC = 'IN' AND " +
      monthOf(run, "D.DTINIALT") +
      " UNION "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, B.CODAUDESP AS IDPESSOA, A.CODACAO, A.CODLEI "
      "FROM PPA_ACAOALT A INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
      "INNER JOIN PPA_ACOES C ON C.CODACAO = A.CODACAO INNER JOIN TABEMPRESA B ON B.EMPRESA = C.EMPRESA WHERE " +
      monthOf(run, "D.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7}, {q.str("CODACAO"), "N", 4}, {lawCode(run, q.str("CODLEI"), q.str("TB")), "S", 7}});
  });
}

void MovimentoAcao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoAcao")) return;
  const auto& s = run.state();
  const auto branch = [&](const std::string& tabela, const std::string& codlei) {
    return "SELECT A.TABELA AS TB, A.IDPESSOA, C.PROGRAMA, B.PROJATIV, D.UNIDADE, A.CODACAO, " + codlei +
           " AS CODLEI, A.SEQ_ORDCRO AS SEQ, A.FUNCAO, A.SUBFUNCAO, A.TIPOMOV AS IDTIPOMOVIMENTO, "
           "A.DTMOV AS DTMOVIMENTO, A.NATUREZA AS NATUREZAACAO, A.TIPOEXECUCAO AS TIPOEXEC, A.TIPOACAO, "
           "A.ACAOCONTINUA AS ACAO_CONTINUA, A.DESCRICAO AS DESCR_ACAO, A.CODPRODUTO, A.MEDIDA, "
           "A.DTINICIO AS INICIO, A.DTFIM AS FIM, A.NOTA AS JUSTIFICA FROM PR_MOVIMENTOACAO A "
           "LEFT JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO LEFT JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG "
           "LEFT JOIN TABPROJATIV D ON D.PROJATIV = B.PROJATIV WHERE A.TABELA = '" +
           tabela + "' AND ((" + monthAndYearOf(run, "A.DTMOV") + ") OR A.ENVIOTCE = " + s.Mes + ")";
  };
  run.query(branch("CAD_LEISDIVERSAS", "B.CODLEI_DIVERSAS") + " UNION ALL " + branch("PPA_CADASTRO", "A.CODLEI"));
  run.eachRow([&](db::Dataset& q) {
    const std::string law = lawCode(run, q.str("CODLEI"), q.str("TB"));
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODACAO"), "N", 4},
              {law, "S", 7},
              {"1", "N", 2},
              {q.str("DTMOVIMENTO"), "DTRACO", 10},
              {q.str("IDTIPOMOVIMENTO"), "N", 1},
              {s.IDPESSOA, "S", 7},
              {q.str("FUNCAO"), "N", 2},
              {q.str("SUBFUNCAO"), "N", 3},
              {s.Mexer, "N", 4},
              {q.str("NATUREZAACAO"), "N", 2},
              {q.str("TIPOEXEC"), "N", 2},
              {q.str("TIPOACAO"), "N", 1},
              {q.str("ACAO_CONTINUA"), "N", 1},
              {q.str("DESCR_ACAO"), "S", 250},
              {q.str("CODPRODUTO"), "S", 3},
              {q.str("MEDIDA"), "S", 3},
              {q.str("INICIO"), "DTRACO", 10},
              {q.str("FIM"), "DTRACO", 10},
              {movementLaw(q.str("IDTIPOMOVIMENTO"), law), "S", 7},
              {q.str("JUSTIFICA"), "S", 250}});
  });
}

void AcaoXPrograma(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AcaoXPrograma")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, B.CODLEI_LDO AS CODLEI, B.PROGRAMA, B.CODLEI_LDO AS LEI_PROG "
      "FROM PPA_ACOES A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN PPA_CADASTRO D ON D.CODLEI = B.CODLEI_LDO "
      "WHERE D.MODULO = 'LDO' AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'CAD_LEISDIVERSAS' AS TB, A.CODACAO, A.CODLEI_DIVERSAS AS CODLEI, B.PROGRAMA, "
      "A.CODLEI_DIVERSAS AS LEI_PROG FROM PPA_ACOES A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
      "WHERE A.CODLEI_DIVERSAS IS NOT NULL AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, A.CODLEI, B.PROGRAMA, B.CODLEI AS LEI_PROG "
      "FROM PPA_ACOES A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
      "WHERE D.MODULO = 'PPA' AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, A.CODLEI, A.CODPROG, B.CODLEI AS LEI_PROG "
      "FROM PPA_ACAOALT A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
      "INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI INNER JOIN PPA_ACOES D ON D.CODACAO = A.CODACAO "
      "INNER JOIN TABEMPRESA E ON E.EMPRESA = D.EMPRESA WHERE " +
      monthOf(run, "C.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODACAO"), "N", 4},
              {lawCode(run, q.str("CODLEI"), q.str("TB")), "7", 7},
              {q.str("PROGRAMA"), "N", 4},
              {lawCode(run, q.str("LEI_PROG"), q.str("TB")), "7", 7}});
  });
}

void CancelamentoAcaoXPrograma(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CancelamentoAcaoXPrograma")) return;
  const auto& s = run.state();
  const auto branch = [](const std::string& laws, const std::string& condition) {
    return "SELECT DISTINCT A.CODACAO, " + laws +
           ", B.PROGRAMA, C.DTINIALT, CAST(SUBSTRING(C.JUSTIFICA FROM 1 FOR 250) AS VARCHAR(250)) AS JUSTIFICA "
           "FROM PPA_ACAOALT A INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG "
           "INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI INNER JOIN PPA_ACOES D ON D.CODACAO = A.CODACAO WHERE " +
           condition;
  };
  run.query(branch("D.CODLEI_DIVERSAS AS CODLEI, D.CODLEI_DIVERSAS AS LEI_PROG",
                   "D.CODLEI_DIVERSAS IS NOT NULL AND " + january(run)) +
            "UNION ALL " +
            branch("A.CODLEI, B.CODLEI AS LEI_PROG", monthOf(run, "C.DTINIALT") + " AND A.SITUACAO = 'EX'"));
  run.eachRow([&](db::Dataset& q) {
    const std::string actionLaw = lawCode(run, q.str("CODLEI"), "PPA_CADASTRO");
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODACAO"), "N", 4},
              {actionLaw, "S", 7},
              {q.str("PROGRAMA"), "N", 4},
              {lawCode(run, q.str("LEI_PROG"), "PPA_CADASTRO"), "S", 7},
              {q.str("DTINIALT"), "DTRACO", 10},
              {q.str("JUSTIFICA"), "S", 250},
              {actionLaw, "S", 7}});
  });
}

void AcaoAno(MonthlyRun& run) {
  if (!run.Cria_Arquivo("AcaoAno")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, C.CODLEI_LDO AS CODLEI FROM PPA_ACOES A "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA INNER JOIN PPA_PROGRAMA C ON C.CODPROG = A.CODPROG "
      "INNER JOIN PPA_CADASTRO D ON D.CODLEI = C.CODLEI_LDO WHERE D.MODULO IN ('LDO') AND " +
      january(run) +
      "UNION "
      "SELECT DISTINCT 'CAD_LEISDIVERSAS' AS TB, A.CODACAO, A.CODLEI_DIVERSAS AS CODLEI FROM PPA_ACOES A "
      "INNER JOIN PPA_PROGRAMA B ON B.CODPROG = A.CODPROG INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA "
      "WHERE A.CODLEI_DIVERSAS IS NOT NULL AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, A.CODLEI FROM PPA_ACOES A "
      "INNER JOIN PPA_CADASTRO B ON B.CODLEI = A.CODLEI INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA "
      "WHERE B.MODULO IN ('PPA') AND " +
      january(run) +
      "UNION ALL "
      "SELECT DISTINCT 'PPA_CADASTRO' AS TB, A.CODACAO, A.CODLEI FROM PPA_ACAOALT A "
      "INNER JOIN PPA_CADASTRO C ON C.CODLEI = A.CODLEI INNER JOIN PPA_ACOES D ON D.CODACAO = A.CODACAO "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = D.EMPRESA WHERE " +
      monthOf(run, "C.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODACAO"), "N", 4},
              {lawCode(run, q.str("CODLEI"), q.str("TB")), "S", 7},
              {s.Mexer, "N", 4}});
  });
}

// The action's value of the financial year among its four yearly columns,
// 0 when the year is outside the law's four years.
std::string valueOfTheYear(const std::string& column, const std::string& alias) {
  std::string sql = "CASE (SELECT MEXER FROM CADCLI) - E.ANOINI";
  for (int i = 0; i < 4; ++i)
    sql += " WHEN " + std::to_string(i) + " THEN COALESCE(B." + column + std::to_string(i + 1) + ",0)";
  return sql + " ELSE 0 END AS " + alias;
}

void MovimentoAcaoAno(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoAcaoAno")) return;
  const auto& s = run.state();
  if (s.Abertura) run.check(TMSG::MovimentoAcaoAno_INCONS(run.dm().Conexao(), s.IDPESSOA, s.Mes, s.Mexer));
  const auto branch = [&](const std::string& tabela, const std::string& codlei, const std::string& lawJoin) {
    return "SELECT A.TABELA AS TB, A.SEQ_ORDCRO AS SEQ, A.CODACAO, " + codlei +
           " AS CODLEI, A.NOTA AS JUSTIFICA, A.TIPOMOV AS IDTipoMovimento, A.DTMOV AS dtMovimento, " +
           valueOfTheYear("META", "META") + ", " + valueOfTheYear("ANO", "RECURSO") +
           " FROM PR_MOVIMENTOACAO A LEFT JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO "
           "LEFT JOIN PPA_PROGRAMA C ON C.CODPROG = B.CODPROG LEFT JOIN TABPROJATIV D ON D.PROJATIV = B.PROJATIV "
           "LEFT JOIN " +
           lawJoin + " WHERE A.TABELA = '" + tabela + "' AND " + monthAndYearOf(run, "A.DTMOV");
  };
  // In the order of the chronological sequence.
  run.query(branch("CAD_LEISDIVERSAS", "B.CODLEI_DIVERSAS", "CAD_LEISDIVERSAS E ON E.CODLEI = B.CODLEI_DIVERSAS") +
            " UNION ALL " + branch("PPA_CADASTRO", "A.CODLEI", "PPA_CADASTRO E ON E.CODLEI = A.CODLEI") +
            " ORDER BY 2");
  run.eachRow([&](db::Dataset& q) {
    const std::string law = lawCode(run, q.str("CODLEI"), q.str("TB"));
    const std::string tipo = q.str("IDTipoMovimento");
    run.check(TMSG::MovimentoAcaoAno_MSG(q));
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODACAO"), "N", 4},
              {law, "S", 7},
              {s.Mexer, "N", 4},
              {"1", "N", 2},
              {q.str("dtMovimento"), "DTRACO", 10},
              {tipo, "N", 1},
              {q.str("META"), "V", 14},
              {q.str("RECURSO"), "V", 16},
              {movementLaw(tipo, law), "S", 7},
              {q.str("JUSTIFICA"), "S", 250}});
  });
}

void ProjetoAtividade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProjetoAtividade")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT A.PROJATIV, B.NOME FROM DESDIS A INNER JOIN TABPROJATIV B ON B.PROJATIV = A.PROJATIV "
      "WHERE COALESCE(B.ENVIADO_TCE,'N') <> 'S' "
      "UNION "
      "SELECT DISTINCT A.PROJATIV, B.NOME FROM PPA_ACOES A INNER JOIN PPA_PROGRAMA D ON D.CODPROG = A.CODPROG "
      "INNER JOIN TABPROJATIV B ON B.PROJATIV = A.PROJATIV WHERE NOT EXISTS (SELECT 1 FROM DESDIS Z "
      "WHERE Z.UNIDADE = A.UNIDADE AND Z.ORGAO = A.ORGAO AND Z.FUNCAO = A.FUNCAO AND Z.SUBFUNCAO = A.SUBFUNCAO "
      "AND Z.PROGRAMA = D.PROGRAMA AND Z.PROJATIV = A.PROJATIV) AND COALESCE(B.ENVIADO_TCE,'N') <> 'S'");
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7}, {q.str("PROJATIV"), "N", 4}, {s.Mexer, "N", 4}, {q.str("NOME"), "S", 250}});
    // Sent once: the mark commits with the file.
    run.markSent("UPDATE TABPROJATIV Z SET Z.ENVIADO_TCE = 'S' WHERE Z.PROJATIV = ?", {q.field("PROJATIV")});
  });
}

void CorrelacaoAcaoXProjetoAtividade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CorrelacaoAcaoXProjetoAtividade")) return;
  const auto& s = run.state();
  const auto columns = [](const std::string& tb, const std::string& codlei, const std::string& c) {
    return "SELECT DISTINCT '" + tb + "' AS TB, A.CODACAO, " + codlei +
           " AS CODLEI, (SELECT MEXER FROM CADCLI) AS ANO_ACAO, " + c +
           ".PROJATIV, (SELECT CODAUDESP FROM TABEMPRESA WHERE TIPO = 1) AS ORIGEM, E.PROGRAMA, " + c + ".FUNCAO, " +
           c + ".SUBFUNCAO, " + c + ".ORGAO, " + c + ".UNIDADE ";
  };
  run.query(columns("PPA_CADASTRO", "E.CODLEI_LDO", "A") +
            "FROM PPA_ACOES A INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA "
            "INNER JOIN PPA_PROGRAMA E ON E.CODPROG = A.CODPROG INNER JOIN PPA_CADASTRO D ON D.CODLEI = E.CODLEI_LDO "
            "WHERE D.MODULO = 'LDO' AND " +
            january(run) + "UNION ALL " + columns("CAD_LEISDIVERSAS", "A.CODLEI_DIVERSAS", "A") +
            "FROM PPA_ACOES A INNER JOIN CAD_LEISDIVERSAS D ON D.CODLEI = A.CODLEI_DIVERSAS "
            "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN PPA_PROGRAMA E ON E.CODPROG = A.CODPROG "
            "WHERE " +
            january(run) +
            "AND A.CODLEI_DIVERSAS IS NOT NULL "
            "UNION ALL " +
            columns("PPA_CADASTRO", "A.CODLEI", "A") +
            "FROM PPA_ACOES A INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
            "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA INNER JOIN PPA_PROGRAMA E ON E.CODPROG = A.CODPROG "
            "WHERE D.MODULO = 'PPA' AND " +
            january(run) + "UNION ALL " + columns("PPA_CADASTRO", "A.CODLEI", "B") +
            "FROM PPA_ACAOALT A INNER JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO "
            "INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
            "INNER JOIN PPA_PROGRAMA E ON E.CODPROG = A.CODPROG WHERE " +
            monthOf(run, "D.DTINIALT"));
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("ORIGEM"), "S", 7},
              {q.str("CODACAO"), "N", 4},
              {lawCode(run, q.str("CODLEI"), q.str("TB")), "S", 7},
              {q.str("ANO_ACAO"), "N", 4},
              {q.str("PROJATIV"), "N", 4},
              {s.Mexer, "N", 4},
              {q.str("ORGAO"), "N", 2},
              {q.str("UNIDADE"), "N", 3},
              {q.str("FUNCAO"), "N", 2},
              {q.str("SUBFUNCAO"), "N", 3},
              {q.str("PROGRAMA"), "N", 4}});
  });
}

void CancelamentoCorrelacaoAcaoXProjetoAtividade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("CancelamentoCorrelacaoAcaoXProjetoAtividade")) return;
  const auto& s = run.state();
  const auto branch = [&](const std::string& codlei, const std::string& join, const std::string& condition) {
    return "SELECT DISTINCT A.CODACAO, " + codlei +
           " AS CODLEI, D.ANOINI AS ANO_ACAO, B.PROJATIV, D.DTINIALT, "
           "CAST(SUBSTRING(D.JUSTIFICA FROM 1 FOR 250) AS VARCHAR(250)) AS NOTA FROM PPA_ACAOALT A "
           "INNER JOIN PPA_ACOES B ON B.CODACAO = A.CODACAO INNER JOIN PPA_CADASTRO D ON D.CODLEI = A.CODLEI "
           "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA " +
           join + "WHERE C.CODAUDESP = " + s.IDPESSOA + " AND " + monthAndYearOf(run, "D.DTINIALT") +
           " AND A.SITUACAO = 'EX'" + condition;
  };
  run.query(branch("B.CODLEI_DIVERSAS", "INNER JOIN CAD_LEISDIVERSAS E ON E.CODLEI = B.CODLEI_DIVERSAS ",
                   " AND B.CODLEI_DIVERSAS IS NOT NULL") +
            " UNION ALL " + branch("A.CODLEI", "", ""));
  run.eachRow([&](db::Dataset& q) {
    const std::string law = lawCode(run, q.str("CODLEI"), "PPA_CADASTRO");
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODACAO"), "N", 4},
              {law, "S", 7},
              {q.str("ANO_ACAO"), "N", 4},
              {q.str("PROJATIV"), "N", 4},
              {s.Mexer, "N", 4},
              {q.str("DTINIALT"), "DTRACO", 10},
              {q.str("NOTA"), "S", 250},
              {law, "S", 7}});
  });
}

}  // namespace

void registerPlanejamentoPpa(generator::WriterTable& t) {
  t.insert({{"Programa", &Programa},
            {"MovimentoPrograma", &MovimentoPrograma},
            {"Indicador", &Indicador},
            {"MovimentoIndicador", &MovimentoIndicador},
            {"MedidaEsperadaIndicador", &MedidaEsperadaIndicador},
            {"ProgramaXIndicador", &ProgramaXIndicador},
            {"CancelamentoProgramaXIndicador", &CancelamentoProgramaXIndicador},
            {"IndicadorXObjetivoMilenio", &IndicadorXObjetivoMilenio},
            {"MedidaEsperadaObjetivoMilenio", &MedidaEsperadaObjetivoMilenio},
            {"Acao", &Acao},
            {"MovimentoAcao", &MovimentoAcao},
            {"AcaoXPrograma", &AcaoXPrograma},
            {"CancelamentoAcaoXPrograma", &CancelamentoAcaoXPrograma},
            {"AcaoAno", &AcaoAno},
            {"MovimentoAcaoAno", &MovimentoAcaoAno},
            {"ProjetoAtividade", &ProjetoAtividade},
            {"CorrelacaoAcaoXProjetoAtividade", &CorrelacaoAcaoXProjetoAtividade},
            {"CancelamentoCorrelacaoAcaoXProjetoAtividade", &CancelamentoCorrelacaoAcaoXProjetoAtividade}});
}

}  // namespace quirana::records
