// The commitments of the daily package: one line per commitment issued in
// the days, with its total, and the same commitments in detail.
#include <set>
#include <string>
#include <utility>

#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_execucao.hpp"

namespace quirana::daily {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;
using records::documentDigits;
using records::inDays;
using records::periodParams;

// Ordinary commitments of the entity issued in the days and in the year.
std::string commitments(const generator::RunState& s) {
  // Both commitment records share this tail. A commitment line (DESPES) is joined to its
  // allocation (DESDIS), the allocation's entity (TABEMPRESA) and the supplier (DESFOR). Only
  // allocations with EXTRA = 'N' and a positive VADEM remain, dated in the days and in the working
  // year s.Mexer, and only for the entity whose CODAUDESP is s.IDPESSOA. Each caller pairs it with
  // periodParams(s), which supplies the values for the date filter.
  return " FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
         "INNER JOIN DESFOR D ON D.CODIF = A.CODIF "
         "WHERE B.EXTRA = 'N' AND A.VADEM > 0 AND" + inDays("A.DATAE") + "AND EXTRACT(YEAR FROM A.DATAE) = " +
         s.Mexer + " AND C.CODAUDESP = " + s.IDPESSOA;
}

// Fields are written in this order and matched by position with the values Empenho passes, so a
// field added here needs its value at the same place there; both IDPESSOA fields take s.IDPESSOA.
const RecordLayout kEmpenho{"Empenho",
                            {{"IDPESSOA", "S", 7},
                             {"NEMPG", "N", 9},
                             {"ANOEMPENHO", "N", 4},
                             {"IDPESSOA", "S", 7},
                             {"VADEM", "V", 16}}};

// Writes one line per commitment number and year, with VADEM summed over all of its allocations.
// Two allocations of commitment 15 of 2013 worth 100.00 and 50.50 give one line with 150.50. Rows
// come ordered by year, then by number.
void Empenho(MonthlyRun& run) {
  // When Cria_Arquivo answers false, no query runs and nothing is written for this record.
  if (!run.Cria_Arquivo("Empenho")) return;
  const auto& s = run.state();
  run.query("SELECT EXTRACT(YEAR FROM A.DATAE) AS ANOEMPENHO, A.NEMPG, CAST(SUM(A.VADEM) AS NUMERIC(18,2)) AS VADEM" +
                commitments(s) + " GROUP BY 1, 2 ORDER BY 1, 2",
            periodParams(s));
  // eachRow walks the rows of the query just issued; every value is taken as text through q.str.
  run.eachRow([&](db::Dataset& q) {
    run.line(kEmpenho, {s.IDPESSOA, q.str("NEMPG"), q.str("ANOEMPENHO"), s.IDPESSOA, q.str("VADEM")});
  });
}

// Matched by position with the value list in DetalheEmpenho, which has 34 entries here and 34
// there. An entry holding only one string, such as {"1"} or {"N"}, receives that same literal in
// the value list.
const RecordLayout kDetalheEmpenho{"DetalheEmpenho",
                                   {{"IDPESSOA", "S", 7},
                                    {"NEMPG", "N", 9},
                                    {"ANOEMPENHO", "N", 4},
                                    {"IDPESSOA", "S", 7},
                                    {"DATAE", "DTRACO", 10},
                                    {"TIPODOC", "S", 2},
                                    {"CNPJCREDOR", "S", 15},
                                    {"FONTE", "S", 5},
                                    {"1"},
                                    {"CATEGORIA", "N", 1},
                                    {"GRUPO", "N", 1},
                                    {"MODALIDADE", "N", 2},
                                    {"ELEMENTO", "N", 2},
                                    {"DESDOBRO", "N", 2},
                                    {"DETALHE", "N", 2},
                                    {"ANO_APLIC", "N", 4},
                                    {"ORGAO", "N", 2},
                                    {"ANO_APLIC", "N", 4},
                                    {"UNIDADE", "N", 3},
                                    {"FUNCAO", "N", 2},
                                    {"SUBFUNCAO", "N", 3},
                                    {"PROGRAMA", "N", 4},
                                    {"PROJATIV", "N", 4},
                                    {"2"},
                                    {"CPF do autorizador", "S", 15},
                                    {"HISTORICO", "S", 1000},
                                    {"TIPOEMPENHO", "S", 1},
                                    {"N"},
                                    {"AFETOU_PAT", "S", 1},
                                    {"SALDO_EMPENHADO_ANT", "V", 16},
                                    {"N"},
                                    {"N"},
                                    {"MESCOMPETENCIA", "N", 1},
                                    {"ANOCOMPETENCIA", "N", 1}}};

void DetalheEmpenho(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DetalheEmpenho")) return;
  const auto& s = run.state();
  // The registers the checks look each creditor and unit up in, read once.
  const db::Dataset autorizadores = run.dm().CdsTabAutorizador();
  // Creditor documents in the register, as pairs of TIPODOC and the digits of DOC. The set is
  // built once, so each commitment row is checked with a lookup instead of a query, and duplicate
  // pairs collapse into one.
  std::set<std::pair<std::string, std::string>> pessoas;
  run.dm().Conexao().forEach("SELECT TIPODOC, " + documentDigits("DOC") + " AS DOC FROM PR_PESSOAAM", {},
                             [&](const db::RowView& p) { pessoas.emplace(p[0].asString(), p[1].asString()); });
  // A commitment without its balance column still has its amount as balance.
  run.query(
      "SELECT B.FICHA, EXTRACT(YEAR FROM A.DATAE) AS ANOEMPENHO, A.NEMPG, A.DATAE, "
      "CASE WHEN A.TPEM = 'GL' THEN 2 WHEN A.TPEM = 'ES' THEN 3 ELSE 1 END AS TIPOEMPENHO, "
      "B.PODER, B.ORGAO, B.UNIDADE, B.FUNCAO, B.SUBFUNCAO, B.PROGRAMA, B.PROJATIV, A.CATEGORIA, A.GRUPO, "
      "A.MODALIDADE, A.ELEMENTO, A.DESDOBRO, A.SUBDESDOBRO AS DETALHE, " +
          records::supplierDocumentType("D") + " AS TIPODOC, " + documentDigits("D.INSMF") +
          " AS CNPJCREDOR, A.CODIF, A.VINCODIGO AS FONTE, "
          "CASE WHEN A.ELEMENTO IN ('71','91') THEN 'S' ELSE 'N' END AS AFETOU_PAT, "
          "SUBSTRING(A.PRODU FROM 1 FOR 255) AS HISTORICO, EXTRACT(MONTH FROM A.DATAE) AS MESCOMPETENCIA, "
          "EXTRACT(YEAR FROM A.DATAE) AS ANOCOMPETENCIA, SUM(A.VADEM) AS VADEM, "
          "CAST((SUM(A.VADEM) + COALESCE(SUM(A.SATUA), 0)) AS NUMERIC(18,2)) AS SALDO_EMPENHADO_ANT" +
          commitments(s) +
          " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26"
          " ORDER BY 4, 3",
      periodParams(s));
  // Each row is one group of the query. Every column except VADEM and SALDO_EMPENHADO_ANT is in
  // the GROUP BY, so allocations that differ in any of them, FICHA for instance, give separate
  // lines. Rows come in order of DATAE, then NEMPG. TPEM 'GL' gives type 2, 'ES' gives 3 and any
  // other value gives 1. Elements 71 and 91 set AFETOU_PAT to 'S'. HISTORICO is cut to the first
  // 255 characters of PRODU.
  run.eachRow([&](db::Dataset& q) {
    // AutorizadorDespesa_MSG answers a flag and the CPF that fills the "CPF do autorizador" field;
    // check receives whether the flag equals "T".
    const auto [semAutorizador, cpf] = TMSG::AutorizadorDespesa_MSG(q, "DetalheEmpenho", autorizadores);
    run.check(semAutorizador == "T");
    // The creditor counts as registered only when its document type and its digits together match
    // a pair read from PR_PESSOAAM; the same digits under another type do not match.
    run.check(TMSG::DetalheEmpenho_MSG(q, pessoas.count({q.str("TIPODOC"), q.str("CNPJCREDOR")}) > 0));
    // Values follow kDetalheEmpenho position by position. The year and number come from the query,
    // while both ANO_APLIC fields take the working year s.Mexer.
    run.line(kDetalheEmpenho,
             {s.IDPESSOA,        q.str("NEMPG"),     q.str("ANOEMPENHO"),  s.IDPESSOA,          q.str("DATAE"),
              q.str("TIPODOC"),  q.str("CNPJCREDOR"), q.str("FONTE"),      "1",                 q.str("CATEGORIA"),
              q.str("GRUPO"),    q.str("MODALIDADE"), q.str("ELEMENTO"),   q.str("DESDOBRO"),   q.str("DETALHE"),
              s.Mexer,           q.str("ORGAO"),     s.Mexer,              q.str("UNIDADE"),    q.str("FUNCAO"),
              q.str("SUBFUNCAO"), q.str("PROGRAMA"), q.str("PROJATIV"),    "2",                 FieldValue(cpf),
              q.str("HISTORICO"), q.str("TIPOEMPENHO"), "N",               q.str("AFETOU_PAT"),
              q.str("SALDO_EMPENHADO_ANT"), "N",     "N",                  q.str("MESCOMPETENCIA"),
              q.str("ANOCOMPETENCIA")});
  });
}

}  // namespace

// Each layout is registered with the function that writes it, and each function passes that
// layout's name to Cria_Arquivo.
void registerEmpenhos(records::Registry& r) {
  r.add(kEmpenho, &Empenho);
  r.add(kDetalheEmpenho, &DetalheEmpenho);
}

}  // namespace quirana::daily
