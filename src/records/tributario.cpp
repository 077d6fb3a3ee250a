// The Tributário module: the daily tax collection and its reversals, as the
// chronological sequence update numbered them.
#include <string>

#include "generator/monthly_run.hpp"
#include "records/code_parts.hpp"
#include "records/movement_tables.hpp"
#include "records/writers.hpp"

namespace quirana::records {
namespace {

using generator::FieldValue;
using generator::MonthlyRun;

// ---- DiarioArrecadacao ----

const RecordLayout kDiarioArrecadacao{"DiarioArrecadacao",
                                      joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"CODIGO", "N", 9}, {"ANO", "N", 4}},
                                                           revenueCodeFields("RECEITA"),
                                                           {{"Mexer", "N", 4},
                                                            {"TIPOORIG"},
                                                            {"vazio"},
                                                            {"vazio"},
                                                            {"TIPODOC", "S", 2},
                                                            {"DOC", "S", 15},
                                                            {"TIPOARREC"},
                                                            {"DTLAN", "DTRACO", 10},
                                                            {"VALOR", "V", 16}}})};

// Writes one DiarioArrecadacao line per collection row that monthRows selects for the run's state,
// filling the fields of kDiarioArrecadacao in order.
void DiarioArrecadacao(MonthlyRun& run) {
  // When Cria_Arquivo returns false, the writer stops here, so nothing is queried or written.
  if (!run.Cria_Arquivo("DiarioArrecadacao")) return;
  const auto& s = run.state();
  run.query(monthRows(s, "PR_DIARIOARRECADACAO"));
  run.eachRow([&](db::Dataset& q) {
    // The values mirror the layout slot for slot: revenueCode splits RECEITA into the pieces
    // revenueCodeFields("RECEITA") declares, s.Mexer fills the Mexer field, and each of the two
    // vazio slots gets emptyField. Any field added to or moved in one list must be matched in the
    // other.
    run.line(kDiarioArrecadacao, joined<FieldValue>({{q.str("IDPESSOA"), q.str("CODIGO"), q.str("ANO")},
                                                     revenueCode(q.str("RECEITA")),
                                                     {s.Mexer, q.str("TIPOORIG"), generator::emptyField,
                                                      generator::emptyField, q.str("TIPODOC"), q.str("DOC"),
                                                      q.str("TIPOARREC"), q.str("DTLAN"), q.str("VALOR")}}));
  });
}

// ---- EstornoDiarioArrecadacao ----

const RecordLayout kEstornoDiarioArrecadacao{"EstornoDiarioArrecadacao",
                                             {{"IDPESSOA", "S", 7},
                                              {"CODIGO", "N", 9},
                                              {"ANO", "N", 4},
                                              {"CODORIG", "N", 9},
                                              {"ANOORIG", "N", 4},
                                              {"DTLAN", "DTRACO", 10},
                                              {"VALOR", "V", 16},
                                              {"MOTIVO", "S", 250}}};

// Writes one line per reversal, adding ANOORIG, the year read from the reversed collection's row.
void EstornoDiarioArrecadacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoDiarioArrecadacao")) return;
  // The query selects this entity's reversals whose MES equals s.Mes and whose ANO equals s.Mexer.
  const auto& s = run.state();
  // Each entity numbers its own collections: the reversed one is the
  // entity's row of that number.
  run.query(
      "SELECT A.*, DA.ANO AS ANOORIG FROM PR_ESTORNODIARIOARRECADACAO A "
      "INNER JOIN PR_DIARIOARRECADACAO DA ON DA.CODIGO = A.CODORIG AND DA.IDPESSOA = A.IDPESSOA "
      "WHERE A.IDPESSOA = " +
      s.IDPESSOA + " AND A.MES = " + s.Mes + " AND A.ANO = " + s.Mexer + " ORDER BY A.CODIGO");
  // Rows come ordered by CODIGO. Because of the inner join, a reversal whose CODORIG has no
  // collection row for the same IDPESSOA yields no line, and one that matches several collection
  // rows yields one line per match.
  run.eachRow([&](db::Dataset& q) {
    // The eight values match the eight layout fields in order, with the joined ANOORIG placed
    // after CODORIG.
    run.line(kEstornoDiarioArrecadacao, {q.str("IDPESSOA"), q.str("CODIGO"), q.str("ANO"), q.str("CODORIG"),
                                         q.str("ANOORIG"), q.str("DTLAN"), q.str("VALOR"), q.str("MOTIVO")});
  });
}

}  // namespace

// Pairs each layout with the writer that fills it, so the registry can find the writer for each
// layout.
void registerTributario(Registry& r) {
  r.add(kDiarioArrecadacao, &DiarioArrecadacao);
  r.add(kEstornoDiarioArrecadacao, &EstornoDiarioArrecadacao);
}

}  // namespace quirana::records
