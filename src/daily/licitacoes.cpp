// The procurement notices of the daily package: the numbers and the notices
// of the procurements published in the days, or of those marked for resending.
#include <string>

#include "generator/monthly_run.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_licitacoes.hpp"

namespace quirana::daily {
namespace {

using generator::emptyField;
using generator::MonthlyRun;

// The entity's procurements of the days, or those marked for resending.
std::string procurements(const generator::RunState& s) {
  // NumeroLicitacao and Licitacao both use this tail, so they cover the same procurements: those
  // of the entity whose CODAUDESP is s.IDPESSOA, narrowed by procurementSelection for the same
  // state.
  return " FROM CADLIC A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE B.CODAUDESP = " + s.IDPESSOA +
         records::procurementSelection(s, "A");
}

// A resend passes no parameters and a normal package passes the period ones. These must match the
// placeholders that procurementSelection puts in the text for the same REENVIO setting.
db::Params procurementParams(const generator::RunState& s) {
  return s.REENVIO ? db::Params{} : records::periodParams(s);
}

// Built once and used by both records, so a procurement has the same MODALI in its number line and
// in its notice.
const std::string kModali = records::modalityCode("A.LICIT");

const RecordLayout kNumeroLicitacao{
    "NumeroLicitacao",
    {{"IDPESSOA", "S", 7}, {"NUMPRO", "S", 9}, {"ANO", "N", 4}, {"MODALI", "S", 2}, {"STATUS", "N", 1}}};

// Writes one line per selected procurement, with STATUS always 1.
void NumeroLicitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("NumeroLicitacao")) return;
  const auto& s = run.state();
  run.query("SELECT A.NUMPRO, A.ANO, '1' AS STATUS, " + kModali + " AS MODALI" + procurements(s),
            procurementParams(s));
  run.eachRow([&](db::Dataset& q) {
    run.line(kNumeroLicitacao, {s.IDPESSOA, q.str("NUMPRO"), q.str("ANO"), q.str("MODALI"), q.str("STATUS")});
  });
}

const RecordLayout kLicitacao{"Licitacao",
                              {{"IDPESSOA", "S", 7},
                               {"NUMPRO", "S", 9},
                               {"ANO", "N", 4},
                               {"MODALI", "S", 2},
                               {"DTEDITAL", "DTRACO", 10},
                               {"DTABERTURA", "DTRACO", 10},
                               {"TIPOAVAL", "S", 2},
                               {"CLASSIF_OBJETO", "S", 2},
                               {"REGIME_EXEC", "S", 2},
                               {"OBJETO", "S", 1500},
                               {"N"},
                               {"texto vazio", "S", 250},
                               {"NATUREZA", "S", 2},
                               {"NUM_PROCESSO", "S", 10},
                               {"ANO_PROCESSO", "N", 4},
                               {"VALOR", "V", 16}}};

// Writes one notice per selected procurement, and each row goes through Licitacao_MSG before its
// line is written.
void Licitacao(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Licitacao")) return;
  const auto& s = run.state();
  // A missing PROCESSO is read as '0'. It has no slash, so ANO_PROCESSO becomes the working year.
  const std::string processo = "COALESCE(A.PROCESSO, '0')";
  // NUM_PROCESSO is the part before the slash and ANO_PROCESSO the part after it. For "123/2013"
  // the slash is at position 4 and ANO_PROCESSO is "2013"; for "45" the position is 0, so
  // ANO_PROCESSO is s.Mexer.
  const std::string slash = "POSITION('/' IN " + processo + ")";
  // The first matching branch of each CASE wins for TIPOAVAL. Lowest price whose first item by
  // ITEM has a non-blank LOTELIC gives 1, any other lowest price gives 2, best technique 4,
  // technique and price 6, and anything else 8.
  const std::string lowestPrice = "UPPER(A.DISCR7) LIKE '%MENOR PRECO%'";
  // REGIME_EXEC falls back to '1' for a work (OBRA = 'S') and to '6' otherwise only when
  // EXECUCAO_OBRA is blank; a filled value goes out as it is. CLASSIF_OBJETO maps that value: 1 to
  // 4 give 2, 5 to 7 give 1, 8 and 9 give 3, 10 gives 5, 11 gives 4 and anything else gives -1.
  const std::string blankExecution = "COALESCE(TRIM(A.EXECUCAO_OBRA), '') = ''";
  // A notice without its estimated value goes with zero instead of stopping
  // the package.
  run.query(
      "SELECT A.PROCLIC, A.NUMPRO, A.ANO, A.DATAE AS DTEDITAL, A.DTENV AS DTABERTURA, A.DISCR AS OBJETO, A.LICIT, "
      "COALESCE(A.VALOR, 0) AS VALOR, " + kModali + " AS MODALI, "
      "CASE WHEN " + lowestPrice + " AND COALESCE((SELECT FIRST 1 COALESCE(Z.LOTELIC, '') FROM CADPROLIC Z "
      "WHERE Z.NUMLIC = A.NUMLIC ORDER BY Z.ITEM), '') <> '' THEN 1 WHEN " + lowestPrice + " THEN 2 "
      "WHEN UPPER(A.DISCR7) LIKE '%MELHOR TECNICA%' THEN 4 WHEN UPPER(A.DISCR7) LIKE '%TECNICA E PRECO%' THEN 6 "
      "ELSE 8 END AS TIPOAVAL, "
      "CASE WHEN TRIM(A.EXECUCAO_OBRA) IN ('1','2','3','4') THEN 2 WHEN TRIM(A.EXECUCAO_OBRA) IN ('5','6','7') THEN 1 "
      "WHEN TRIM(A.EXECUCAO_OBRA) IN ('8','9') THEN 3 WHEN TRIM(A.EXECUCAO_OBRA) = '10' THEN 5 "
      "WHEN TRIM(A.EXECUCAO_OBRA) = '11' THEN 4 ELSE -1 END AS CLASSIF_OBJETO, "
      "CASE WHEN A.OBRA = 'S' AND " + blankExecution + " THEN '1' WHEN A.OBRA <> 'S' AND " + blankExecution +
      " THEN '6' ELSE A.EXECUCAO_OBRA END AS REGIME_EXEC, "
      "CASE WHEN A.REGISTROPRECO = 'S' THEN 2 WHEN A.CHAMADAPUB <> 'S' THEN 1 WHEN A.CHAMADAPUB = 'S' THEN 3 "
      "ELSE 1 END AS NATUREZA, " +
      records::beforeSlash(processo) + " AS NUM_PROCESSO, "
      "CASE WHEN " + slash + " > 0 THEN SUBSTRING(" + processo + " FROM " + slash + " + 1) ELSE '" + s.Mexer +
      "' END AS ANO_PROCESSO" + procurements(s),
      procurementParams(s));
  // NATUREZA is 2 for a price registration; otherwise it is 3 for a public call and 1 for anything
  // else.
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::Licitacao_MSG(q));
    // The free-text field goes out empty, and the field after OBJETO is always "N".
    run.line(kLicitacao, {s.IDPESSOA, q.str("NUMPRO"), q.str("ANO"), q.str("MODALI"), q.str("DTEDITAL"),
                          q.str("DTABERTURA"), q.str("TIPOAVAL"), q.str("CLASSIF_OBJETO"), q.str("REGIME_EXEC"),
                          q.str("OBJETO"), "N", emptyField, q.str("NATUREZA"), q.str("NUM_PROCESSO"),
                          q.str("ANO_PROCESSO"), q.str("VALOR")});
  });
}

}  // namespace

// Each layout is registered with the function that writes it.
void registerLicitacoes(records::Registry& r) {
  r.add(kNumeroLicitacao, &NumeroLicitacao);
  r.add(kLicitacao, &Licitacao);
}

}  // namespace quirana::daily
