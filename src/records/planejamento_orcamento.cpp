// The Planejamento files of the budget-guidelines law (LDO), taken from the
// annex files that the product's PPA module keeps in the data folder, and of
// the annual budget (LOA): sources of funds, organs and units, programs, the
// expense and revenue plans, the budget's consolidation, the revenue
// forecasts and the financial programming.
#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "common/data_packet.hpp"
#include "database/packet_dataset.hpp"
#include "common/field_formatter.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "validation/checks_orcamento.hpp"

namespace quirana::records {
namespace {

namespace fs = std::filesystem;
using generator::Field;
using generator::MonthlyRun;
using generator::raw;

// ---- the LDO annexes ----

std::filesystem::path dataFolder(MonthlyRun& run) { return run.dm().config().CaminhoDB("D"); }

// The code of the LDO law, written in every line of the four annex files.
std::string ldoLaw(MonthlyRun& run) {
  return db::LeiAto(run.CdsLeiAto(), {"ESCOPO", "EXCLUIDO_SIMAM"}, {"LDO", "N"});
}

// The product's annex file, in the order of `index` when one is given;
// nothing when the data folder lacks it.
std::optional<db::Dataset> annex(MonthlyRun& run, std::string_view name, const std::string& index = {}) {
  const fs::path path = findFileNoCase(dataFolder(run), name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return packetDataset(loadDataPacket(path), index);
}

void RiscosFiscaisLDO(MonthlyRun& run) {
  if (!run.Cria_Arquivo("RiscosFiscaisLDO")) return;
  const auto& s = run.state();
  const std::string law = ldoLaw(run);
  std::optional<db::Dataset> risks = annex(run, "LDORISCO.XML");
  if (!risks) {
    run.Log("RiscosFiscaisLDO", "Arquivo LDORISCO.XML não encontrado.", "MÓDULO PPA - CADASTRO DE ANEXOS DA LDO", 0);
    run.check(true);
    return;
  }
  run.setRecords(!risks->empty());
  int risk = 0;
  run.eachRow(*risks, [&](db::Dataset& q) {
    run.check(TMSG::RiscosFiscaisLDO_MSG(q));
    // The court's layout ends this record without a separator after its
    // last field.
    run.writeRaw(run.fields({{s.IDPESSOA, "S", 7},
                             {law, "S", 7},
                             {q.str("TIPO"), "N", 2},
                             raw(std::to_string(++risk)),
                             {q.str("ANO"), "N", 4},
                             {q.str("VANO1"), "V", 16},
                             {q.str("DESC2"), "S", 250}}) +
                 run.fields({{q.str("VANO2"), "V", 16}}, "\r\n"));
  });
}

void MetasAnuaisLDO(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MetasAnuaisLDO")) return;
  const auto& s = run.state();
  const std::string law = ldoLaw(run);
  std::optional<db::Dataset> targets = annex(run, "LDOMETAS.XML");
  if (!targets) {
    TMSG::MetasAnuaisLDO_MSG(dataFolder(run));
    run.check(true);
    return;
  }
  run.setRecords(!targets->empty());
  // Rows of the court's table of fiscal targets; the product's row 5 has no
  // place in it.
  static constexpr const char* kCodes[] = {"1", "2", "3", "4", "6", "7", "8"};
  const int year = std::stoi(s.Mexer);
  for (int k = 0; k < 3; ++k) {
    const std::string column(1, "ABC"[k]);
    run.writeRaw(run.fields({{s.IDPESSOA, "S", 7}, {law, "S", 7}, {std::to_string(year + k), "N", 4}}));
    for (const char* code : kCodes) {
      if (run.cancelled()) return;
      const long r = targets->find({"COD"}, {code});
      // A row the product lacks leaves its three fields empty, so that the
      // values after it keep their places.
      if (r < 0) {
        run.writeRaw("|||");
        continue;
      }
      targets->moveTo(static_cast<size_t>(r));
      run.writeRaw(run.fields({{targets->str("VCRR" + column), "V", 16},
                               {targets->str("VCST" + column), "V", 16},
                               {targets->str("VPIB" + column), "V", 16}}));
    }
    if (run.cancelled()) return;
    run.writeRaw("0.000|0.000|0.000|0.000|0.000|0.000|\r\n");
  }
}

void RenunciaReceitaLDO(MonthlyRun& run) {
  if (!run.Cria_Arquivo("RenunciaReceitaLDO")) return;
  const auto& s = run.state();
  const std::string law = ldoLaw(run);
  std::optional<db::Dataset> waivers = annex(run, "LDORENUNCIA.XML", "COD");
  if (!waivers) {
    TMSG::RenunciaReceitaLDO_MSG(dataFolder(run));
    run.check(true);
    return;
  }
  run.setRecords(!waivers->empty());
  const int first = std::stoi(s.Mexer);
  for (int year = first; year < first + 3; ++year) {
    const char* column = s.Mexer == std::to_string(year)       ? "VANO1"
                         : s.Mexer == std::to_string(year - 1) ? "VANO2"
                                                               : "VANO3";
    run.eachRow(*waivers, [&](db::Dataset& q) {
      const db::Value& waiver = q.field(column);
      run.check(TMSG::RenunciaReceitaLDO_MSG(q, waiver.asDecimal()));
      run.line({{s.IDPESSOA, "S", 7},
                {law, "S", 7},
                {std::to_string(year), "N", 4},
                {"999", "N", 3},
                {q.str("COD"), "S", 3},
                {q.str("SETOR"), "S", 250},
                {waiver.asString(), "V", 16},
                {q.str("COMPE"), "S", 250}});
    });
    if (run.cancelled()) return;
  }
}

void ExpansaoDespesaContinuada(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ExpansaoDespesaContinuada")) return;
  const auto& s = run.state();
  const std::string law = ldoLaw(run);
  std::optional<db::Dataset> margin = annex(run, "LDOMARGEM.XML");
  if (!margin) {
    TMSG::ExpansaoDespesaContinuada_MSG(dataFolder(run));
    run.check(true);
    return;
  }
  run.setRecords(!margin->empty());
  // A row the product lacks is an empty field, so that the values after it
  // keep their places.
  const auto value = [&](const char* code) -> Field {
    const long r = margin->find({"COD"}, {code});
    return r < 0 ? raw("") : Field{margin->at(static_cast<size_t>(r), "VANO1").asString(), "V", 16};
  };
  // The court's layout ends this single record without a separator and
  // without a line break.
  const std::vector<std::string> pieces = {
      run.fields({{s.IDPESSOA, "S", 7}, {law, "S", 7}}),
      run.fields({value("3")}),
      run.fields({value("5")}),
      run.fields({value("8")}),
      run.fields({raw("")}),  // the court's field after row 8 has no value in the product
      run.fields({value("1")}),
      run.fields({value("2")}, ""),
  };
  for (const std::string& piece : pieces) {
    if (run.cancelled()) return;
    run.writeRaw(piece);
  }
}

// ---- the annual budget ----

// The revenue code "9999.99.99.99.99" as eight fields: its first four digits
// one by one, then the pairs after each separator.
std::vector<Field> revenueCode(std::string_view code) {
  const auto part = [&](size_t from, size_t count) { return midChars(code, from, count); };
  return {{part(1, 1), "N", 1}, {part(2, 1), "N", 1}, {part(3, 1), "N", 1},  {part(4, 1), "N", 1},
          {part(6, 2), "N", 2}, {part(9, 2), "N", 2}, {part(12, 2), "N", 2}, {part(15, 2), "N", 2}};
}

std::vector<Field> joined(std::initializer_list<std::vector<Field>> groups) {
  std::vector<Field> all;
  for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

void FonteReceita(MonthlyRun& run) {
  if (!run.Cria_Arquivo("FonteReceita")) return;
  // A source without its court relation would leave the package without it:
  // nothing is written until every source is related.
  if (TMSG::FonteReceita_MSG(run.dm().Conexao())) {
    run.check(true);
    return;
  }
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT A.VINCODIGO AS FONTE, PR.fonte AS FONTEPADRAO, PR.origem, PR.aplicacao, PR.desdobramento, "
      "PR.detalhamento, F.nome_fonte "
      "FROM VINCODIGO A "
      "INNER JOIN pr_associafontes PR ON PR.codigo = CAST(A.vincodigo_tce2 AS INTEGER) "
      "INNER JOIN pr_fontepadrao F ON F.fonte = PR.fonte" +
      std::string(s.Abertura ? " WHERE COALESCE(A.TIPOREENVIO,'') <> '2013' AND COALESCE(A.ENVIADO_TCE,'N') <> 'S' "
                             : " WHERE  COALESCE(A.ENVIADO_TCE,'N') <> 'S' "));
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("FONTE"), "S", 5},
              {q.str("FONTEPADRAO"), "S", 5},
              {q.str("ORIGEM"), "N", 2},
              {q.str("APLICACAO"), "N", 2},
              {q.str("DESDOBRAMENTO"), "N", 2},
              {q.str("DETALHAMENTO"), "N", 2},
              {q.str("NOME_FONTE"), "S", 250}});
    run.markSent("UPDATE VINCODIGO Z SET Z.ENVIADO_TCE = 'S' WHERE Z.VINCODIGO = ?", {q.field("FONTE")});
  });
}

void ConsolidacaoLOA(MonthlyRun& run) {
  // The budget's consolidation belongs to the opening package alone.
  if (!run.state().Abertura) return;
  if (!run.Cria_Arquivo("ConsolidacaoLOA")) return;
  const auto& s = run.state();
  const std::string law = db::LeiAto(run.CdsLeiAto(), {"ESCOPO_COD", "EXCLUIDO_SIMAM"}, {"3", "N"});
  // The executive consolidates the budget of every entity.
  const std::string entity = s.TIPO_IDPESSOA == "1" ? std::string() : " WHERE B.codaudesp = " + s.IDPESSOA;
  run.query(
      "SELECT B.CODAUDESP, CASE WHEN POSITION('REPASSAR',A.status) > 0 THEN 4 ELSE 3 END AS OPER, "
      "CAST(SUM(A.total) AS NUMERIC(18,2)) AS TOTAL "
      "FROM crotran A INNER JOIN TABEMPRESA B ON B.empresa = A.empresa" +
      entity +
      " GROUP BY 1,2 "
      "UNION ALL "
      "SELECT B.CODAUDESP, 2 AS OPER, CAST(SUM(A.DOTAC) AS NUMERIC(18,2)) AS TOTAL "
      "FROM desorc A INNER JOIN TABEMPRESA B ON B.empresa = A.empresa" +
      entity +
      " GROUP BY 1,2 "
      "UNION ALL "
      "SELECT B.CODAUDESP, 1 AS OPER, CAST(SUM(A.TOTOR) AS NUMERIC(18,2)) AS TOTAL "
      "FROM RECORC A INNER JOIN TABEMPRESA B ON B.empresa = A.empresa" +
      entity + " GROUP BY 1,2");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ConsolidacaoLOA_MSG(q));
    run.line({{s.IDPESSOA, "S", 7},
              {law, "S", 7},
              {s.IDPESSOA_EXECUTORA, "S", 7},
              {q.str("OPER"), "S", 2},
              {q.str("TOTAL"), "V", 16}});
  });
}

void Orgao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Orgao")) return;
  const auto& s = run.state();
  // The organs of the budget's lines, and those only in the plan's actions.
  run.query(
      "SELECT DISTINCT B.orgao AS CODORGAO, C.nome FROM DESDIS B "
      "INNER JOIN taborgao C ON C.poder = B.poder AND C.orgao = B.orgao "
      "WHERE B.PODER <> '99' AND '01' = " +
      s.Mes +
      " union "
      "SELECT DISTINCT B.orgao AS CODORGAO, C.nome FROM PPA_ACOES B "
      "INNER JOIN taborgao C ON C.poder = B.poder AND C.orgao = B.orgao "
      "WHERE B.PODER <> '99' AND '01' = " +
      s.Mes + " AND NOT EXISTS (SELECT 1 FROM DESDIS D WHERE D.PODER = B.PODER AND D.ORGAO = B.ORGAO)");
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7}, {q.str("CODORGAO"), "N", 2}, {s.Mexer, "N", 4}, {q.str("NOME"), "S", 80}});
  });
}

void Unidade(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Unidade")) return;
  const auto& s = run.state();
  run.query(
      "SELECT DISTINCT B.ORGAO AS CODORGAO, B.UNIDADE AS CODUNID, C.nome FROM DESDIS B "
      "INNER JOIN tabunidade C ON C.poder = B.poder AND C.orgao = B.orgao AND C.UNIDADE = B.UNIDADE "
      "WHERE B.PODER <> '99' AND '01' = " +
      s.Mes +
      " UNION "
      "SELECT DISTINCT B.ORGAO AS CODORGAO, B.UNIDADE AS CODUNID, C.nome FROM PPA_ACOES B "
      "INNER JOIN tabunidade C ON C.poder = B.poder AND C.orgao = B.orgao AND C.UNIDADE = B.UNIDADE "
      "WHERE B.PODER <> '99' AND '01' = " +
      s.Mes +
      " AND NOT EXISTS (SELECT 1 FROM DESDIS D WHERE D.PODER = B.PODER AND D.ORGAO = B.ORGAO "
      "AND D.unidade = B.unidade)");
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CODORGAO"), "N", 2},
              {q.str("CODUNID"), "N", 3},
              {s.Mexer, "N", 4},
              {q.str("NOME"), "S", 80}});
  });
}

void ProgramaLOA(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProgramaLOA")) return;
  const auto& s = run.state();
  // The programs of the entity's budget lines, and those only in the plan.
  run.query(
      "SELECT DISTINCT A.programa FROM tabprograma A "
      "INNER JOIN DESDIS B ON B.programa = A.programa "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
      "WHERE C.CODAUDESP = '" +
      s.IDPESSOA +
      "' "
      "UNION "
      "SELECT DISTINCT A.programa FROM tabprograma A "
      "INNER JOIN PPA_PROGRAMA B ON B.programa = A.programa "
      "INNER JOIN PPA_ACOES D ON D.CODPROG = B.CODPROG "
      "INNER JOIN TABEMPRESA C ON C.EMPRESA = D.EMPRESA "
      "WHERE NOT EXISTS (SELECT 1 FROM DESDIS E WHERE E.programa = A.programa) "
      "AND C.CODAUDESP = '" +
      s.IDPESSOA + "'");
  run.eachRow([&](db::Dataset& q) {
    run.line({{s.IDPESSOA, "S", 7}, {q.str("PROGRAMA"), "N", 4}, {s.Mexer, "N", 4}});
  });
}

void PlanoDespOrcamentaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PlanoDespOrcamentaria")) return;
  const auto& s = run.state();
  run.query("SELECT A.* FROM tabcatec_sub A WHERE A.VALIDO = 'S' AND COALESCE(A.ENVIADO_TCE,'N') <> 'S' ");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PlanoDespOrcamentaria_MSG(q));
    run.line({{s.IDPESSOA, "S", 7},
              {q.str("CATEGORIA"), "N", 1},
              {q.str("GRUPO"), "N", 1},
              {q.str("MODALIDADE"), "N", 2},
              {q.str("ELEMENTO"), "N", 2},
              {q.str("DESDOBRO"), "N", 2},
              {q.str("SUBDESDOBRO"), "N", 2},
              {s.Mexer, "N", 4},
              {TiraEnter(q.str("NOME")), "S", 250},
              {std::string(trimBlanks(q.str("TIPO_CAT"))), "S", 1}});
    run.markSent("UPDATE tabcatec_sub Z SET Z.ENVIADO_TCE = 'S' WHERE Z.CATECSUB = ?", {q.field("CATECSUB")});
  });
}

// The deductions of revenue that form the FUNDEB, which the product's plan
// does not hold: code parts, name and type.
struct FundebLine {
  const char* code;
  const char* name;
};
constexpr FundebLine kFundeb[] = {
    {"|9|7|0|0|00|00|00|00|", "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB|S|"},
    {"|9|7|2|0|00|00|00|00|", "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - TRANSFERÊNCIAS|S|"},
    {"|9|7|2|1|00|00|00|00|", "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - TRANSFERÊNCIAS DA UNIÃO|S|"},
    {"|9|7|2|1|01|00|00|00|", "|DEDUÇÃO DAS RECEITAS DE TRANSFERÊNCIAS DA UNIÃO|S|"},
    {"|9|7|2|1|01|02|00|00|", "|DEDUÇÃO DE RECEITA DO FPM - FUNDEB E REDUTOR FINANCEIRO|A|"},
    {"|9|7|2|1|01|05|00|00|", "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - ITR|A|"},
    {"|9|7|2|1|36|00|00|00|",
     "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - ICMS - DESONERAÇÃO - LEI COMPLEMENTAR 87/96|A|"},
    {"|9|7|2|2|00|00|00|00|", "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - TRANSFERÊNCIA DOS ESTADOS|S|"},
    {"|9|7|2|2|01|00|00|00|", "|DEDUÇÃO DAS RECEITAS DE TRANSFERÊNCIA DOS ESTADOS|S|"},
    {"|9|7|2|2|01|01|00|00|", "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - ICMS|A|"},
    {"|9|7|2|2|01|02|00|00|", "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - IPVA|A|"},
    {"|9|7|2|2|01|04|00|00|", "|DEDUÇÃO DE RECEITA PARA A FORMAÇÃO DO FUNDEB - IPI - EXPORTAÇÃO|A|"},
};

void PlanoRecOrcamentaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PlanoRecOrcamentaria")) return;
  const auto& s = run.state();
  // A product code below an analytic code of the court is sent as that code.
  const std::string sql =
      "SELECT DISTINCT CASE WHEN z.codre IS NOT NULL THEN A.codre ELSE A.CODRE_ORIGEM END AS CODRE_ORIGEM "
      "FROM RECTAB A LEFT JOIN RECTAB Z ON Z.codre = A.codre_origem AND Z.tipo = 'S' "
      "WHERE A.VALIDO = 'S' AND COALESCE(A.ENVIADO_TCE,'N') <> 'S' "
      "AND SUBSTRING(A.CODRE FROM 1 FOR 4) <> '9999' AND SUBSTRING(A.CODRE FROM 1 FOR 2) <> '95'";
  const bool any = !run.query(sql).empty();
  run.SQL_MEMO(sql, "PlanoRecOrcamentaria.txt");
  db::Connection& db = run.dm().Conexao();
  run.eachRow([&](db::Dataset& q) {
    const db::Value& code = q.field("CODRE_ORIGEM");
    db::Dataset CdsAux4 = db.query("SELECT * FROM RECTAB WHERE CODRE = ? ", {code});
    const bool known = !CdsAux4.empty();
    run.line(joined({{{s.IDPESSOA, "S", 7}},
                     revenueCode(code.asString()),
                     {{s.Mexer, "N", 4},
                      {known ? CdsAux4.str("NOMRE") : std::string(), "S", 250},
                      {known ? CdsAux4.str("TIPO") : std::string(), "S", 1}}}));
    run.markSent("UPDATE RECTAB Z SET Z.ENVIADO_TCE = 'S' WHERE Z.CODRE = ? ", {code});
  });
  if (!any || run.cancelled()) return;
  const std::string entity = Ret("S", s.IDPESSOA, 7);
  const std::string year = Ret("N", s.Mexer, 4);
  for (const FundebLine& f : kFundeb) run.writeRaw(entity + f.code + year + f.name + "\r\n");
}

void PrevisaoInicialReceita(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PrevisaoInicialReceita")) return;
  const auto& s = run.state();
  // The deductions go under the code whose first digit is 9, negative.
  run.query(
      "SELECT A.VINCODIGO AS FONTE, CASE WHEN z.codre IS NOT NULL THEN A.codre ELSE C.CODRE_ORIGEM END AS CODRE, "
      "SUM(A.TOTOR) AS TOTAL "
      "FROM RECDIS A INNER JOIN TABEMPRESA B ON B.empresa = A.empresa "
      "INNER JOIN RECTAB C ON C.codre = A.codre "
      "LEFT JOIN RECTAB Z ON Z.codre = C.codre_origem AND Z.tipo = 'S' "
      "WHERE B.codaudesp = " +
      s.IDPESSOA +
      " AND A.EXTRA = 'N' AND A.TOTOR <> 0 AND SUBSTRING(A.CODRE FROM 1 FOR 2) <> '95' "
      "GROUP BY 1,2 "
      "UNION ALL "
      "SELECT A.VINCODIGO AS FONTE, '9'||SUBSTRING(A.CODRE FROM 2 FOR strlen(A.CODRE)) AS CODRE, "
      "SUM(D.VALOR) * -1 AS TOTAL "
      "FROM RECDIS A INNER JOIN RECORC_DEDUCOES D ON D.FICHA = A.FICHA "
      "INNER JOIN TABEMPRESA B ON B.empresa = A.empresa "
      "INNER JOIN RECTAB C ON C.codre = A.codre "
      "WHERE B.codaudesp = " +
      s.IDPESSOA +
      " AND A.EXTRA = 'N' "
      "GROUP BY 1,2");
  run.eachRow([&](db::Dataset& q) {
    run.line(joined({{{s.IDPESSOA, "S", 7}},
                     revenueCode(q.str("CODRE")),
                     {{s.Mexer, "N", 4}, {q.str("FONTE"), "S", 5}, {q.str("TOTAL"), "V", 16}}}));
  });
}

void RevisaoPrevisaoInicialReceita(MonthlyRun& run) {
  if (!run.Cria_Arquivo("RevisaoPrevisaoInicialReceita")) return;
}

void PrevisaoAtualizadaReceita(MonthlyRun& run) {
  if (!run.Cria_Arquivo("PrevisaoAtualizadaReceita")) return;
  const auto& s = run.state();
  run.query(
      "SELECT CASE WHEN W.codre IS NOT NULL THEN A.codre ELSE C.CODRE_ORIGEM END AS CODRE, Z.TIPO_TCE, "
      "A.VINCODIGO AS FONTE, EXTRACT(MONTH FROM Z.dtlan) AS MES, EXTRACT(YEAR FROM Z.dtlan) AS ANO, "
      "ABS(COALESCE(CAST(SUM(Z.VALOR) AS NUMERIC(14,2)),0)) AS VALOR "
      "FROM RECALP Z INNER JOIN RECDIS A ON A.FICHA = Z.FICHA "
      "INNER JOIN RECTAB C ON C.codre = A.codre "
      "INNER JOIN TABEMPRESA T ON T.EMPRESA = A.EMPRESA "
      "LEFT JOIN (SELECT * FROM rectab) W ON W.codre = C.codre_origem AND W.tipo = 'S' "
      "WHERE EXTRACT(YEAR FROM Z.DTLAN) = (SELECT CADCLI.MEXER FROM CADCLI) "
      "AND EXTRACT(MONTH FROM Z.DTLAN) = " +
      s.Mes + " AND Z.VALOR <> 0 AND A.EXTRA = 'N' AND T.codaudesp = " + s.IDPESSOA + " GROUP BY 1,2,3,4,5");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PrevisaoAtualizadaReceita_MSG(q));
    run.line(joined({{{s.IDPESSOA, "S", 7}},
                     revenueCode(q.str("CODRE")),
                     {{s.Mexer, "N", 4},
                      {q.str("TIPO_TCE"), "N", 2},
                      {q.str("FONTE"), "S", 5},
                      {q.str("VALOR"), "V", 16},
                      {q.str("MES"), "N", 2},
                      {q.str("ANO"), "N", 4}}}));
  });
}

// One branch per month of a monthly schedule: `columns` are its twelve
// columns, January first.
std::string schedule(const std::string& table, const char* const (&columns)[12], const std::string& TIPOOPER,
                     const std::string& FONTE, const std::string& IDPESSOA) {
  std::string sql;
  for (int m = 0; m < 12; ++m) {
    if (m > 0) sql += " UNION ALL ";
    sql += "SELECT '" + TIPOOPER + "' AS TIPOOPER, '" + fmt::format("{:02}", m + 1) + "' AS MES, " + FONTE +
           " AS FONTE, SUM(A." + columns[m] + ") AS VALOR FROM " + table +
           " A INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA WHERE C.codaudesp = " + IDPESSOA + " GROUP BY 1,2,3";
  }
  return sql;
}

// The rows whose VALOR is neither null nor zero.
db::Dataset withValue(const db::Dataset& q) {
  db::Dataset kept(q.columns());
  const int column = q.columnIndex("VALOR");
  for (size_t r = 0; r < q.size(); ++r) {
    const db::Value& v = q.at(r, static_cast<size_t>(column));
    if (v.isNull() || v.asDecimal().units == 0) continue;
    db::Value* slots = kept.appendRowSlots();
    for (size_t c = 0; c < q.columns().size(); ++c) slots[c] = q.at(r, c);
  }
  return kept;
}

void ProgramacaoFinanceira(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ProgramacaoFinanceira")) return;
  const auto& s = run.state();
  const std::string law = TMSG::ProgramacaoFinanceira_MSG271(run.CdsLeiAto());
  if (law.empty()) run.check(true);

  static constexpr const char* kExpense[12] = {"vjaneiro",  "vfevereiro", "vmarco",    "vabril",
                                               "vmaio",     "vjunho",     "vjulho",    "vagosto",
                                               "vsetembro", "voutubro",   "vnovembro", "vdezembro"};
  static constexpr const char* kTransfer[12] = {"TJAN", "TFEV", "TMAR", "TABR", "TMAI", "TJUN",
                                                "TJUL", "TAGO", "TSET", "TOUT", "TNOV", "TDEZ"};
  std::vector<std::string> queries;
  // The year's schedules go in January; the ledger's quotas every month.
  if (s.Mes == "'01'") {
    queries.push_back(schedule("crodes", kExpense, "4", "A.VINCODIGO", s.IDPESSOA));
    queries.push_back(schedule("CROTRAN", kTransfer, "1", "'001'", s.IDPESSOA));
  }
  queries.push_back(
      "SELECT DISTINCT CASE WHEN A.BALCO LIKE '7231102%' THEN '5' ELSE '6' END AS TIPOOPER, "
      "EXTRACT(MONTH FROM A.datae) AS MES, A.VINCODIGO AS FONTE, "
      "ABS(CAST(SUM(A.debit) AS NUMERIC(14,2)) - CAST(SUM(A.credi) AS NUMERIC(14,2))) AS VALOR "
      "FROM CONDIA_TCE A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG "
      "INNER JOIN CONPLA_TCE C ON C.BALCO = A.BALCO "
      "WHERE B.CODAUDESP = " +
      s.IDPESSOA + " AND EXTRACT(MONTH FROM A.DATAE) = " + s.Mes +
      " AND EXTRACT(YEAR FROM A.DATAE) = (SELECT CADCLI.MEXER FROM CADCLI) AND A.IE = 4 "
      "AND (A.BALCO LIKE '7231102%' OR A.BALCO LIKE '7231103%') "
      "GROUP BY 1,2,3");

  bool records = false;
  for (const std::string& sql : queries) {
    if (run.cancelled()) return;
    db::Dataset rows = withValue(run.query(sql));
    records = records || !rows.empty();
    run.eachRow(rows, [&](db::Dataset& q) {
      run.check(TMSG::ProgramacaoFinanceira_MSG(q));
      run.line({{s.IDPESSOA, "S", 7},
                raw(law),
                {q.str("TIPOOPER"), "N", 2},
                {q.str("MES"), "N", 2},
                {s.Mexer, "N", 4},
                {q.str("FONTE"), "S", 5},
                {q.str("VALOR"), "V", 16}});
    });
  }
  run.setRecords(records);
}

}  // namespace

void registerPlanejamentoOrcamento(generator::WriterTable& t) {
  t.insert({{"FonteReceita", &FonteReceita},
            {"ConsolidacaoLOA", &ConsolidacaoLOA},
            {"Orgao", &Orgao},
            {"Unidade", &Unidade},
            {"ProgramaLOA", &ProgramaLOA},
            {"PlanoDespOrcamentaria", &PlanoDespOrcamentaria},
            {"PrevisaoAtualizadaReceita", &PrevisaoAtualizadaReceita},
            {"PlanoRecOrcamentaria", &PlanoRecOrcamentaria},
            {"PrevisaoInicialReceita", &PrevisaoInicialReceita},
            {"RevisaoPrevisaoInicialReceita", &RevisaoPrevisaoInicialReceita},
            {"ProgramacaoFinanceira", &ProgramacaoFinanceira},
            {"RiscosFiscaisLDO", &RiscosFiscaisLDO},
            {"MetasAnuaisLDO", &MetasAnuaisLDO},
            {"RenunciaReceitaLDO", &RenunciaReceitaLDO},
            {"ExpansaoDespesaContinuada", &ExpansaoDespesaContinuada}});
}

}  // namespace quirana::records
