// The Controle Interno module: the vehicles' odometer and hour-meter
// readings, their fuel consumption and the fuel stock. The extra fuel
// entries and exits are carried empty.
#include <array>
#include <string>

#include "common/date.hpp"
#include "generator/monthly_run.hpp"
#include "records/movement_tables.hpp"
#include "records/writers.hpp"
#include "validation/checks_controle_interno.hpp"

namespace quirana::records {
namespace {

using generator::MonthlyRun;

// ---- HodometroHorimetro ----

const RecordLayout kHodometroHorimetro{"HodometroHorimetro",
                                       {{"IDPESSOA", "S", 7},
                                        {"codigo_bem_par", "N", 10},
                                        {"constante 1", "S", 9},
                                        {"mês", "N", 2},
                                        {"Mexer", "N", 4},
                                        {"TIPOMEDIDOR", "S", 2},
                                        {"HINICIAL", "V", 14},
                                        {"HFINAL", "V", 14},
                                        {"constante 0.00"},
                                        {"vazio"}}};

// A reading (KM) of the vehicle B's issued requisitions in the working year
// that meet `condition`; `z` and `x` alias the requisition item and the
// requisition, so that one reading can nest in another.
std::string reading(const std::string& aggregate, const std::string& z, const std::string& x,
                    const std::string& condition) {
  return "(SELECT " + aggregate + " FROM ICADREQ " + z + " INNER JOIN REQUI " + x + " ON " + x + ".REQUI = " + z +
         ".REQUI WHERE " + z + ".PLACA = B.PLACA AND " + x + ".SAID = 'S' AND EXTRACT(YEAR FROM " + x +
         ".DTPAG) = (SELECT MEXER FROM CADCLI) AND " + condition + ")";
}

void HodometroHorimetro(MonthlyRun& run) {
  if (!run.Cria_Arquivo("HodometroHorimetro")) return;
  const auto& s = run.state();
  // A reading of 0, or none, falls back to the next source: the initial KM
  // last. A vehicle registered without initial KM reads 0 there.
  const std::string initial = "COALESCE(B.KMINICIAL, 0)";
  const std::string M = std::to_string(std::stoi(s.CbMes));
  // The first reading: in January the initial KM; later the lowest KM of
  // the last day with requisitions before the month.
  const std::string start =
      M == "1"
          ? "CAST(" + initial + " AS INTEGER)"
          : "COALESCE(NULLIF(" +
                reading("MIN(Z.KM)", "Z", "X",
                        "X.DTPAG = " + reading("MAX(X2.DTPAG)", "Z2", "X2", "EXTRACT(MONTH FROM X2.DTPAG) < " + M)) +
                ", 0), " + initial + ")";
  // The last reading: the highest KM of the month, or of the months before.
  const std::string end = "COALESCE(NULLIF(" + reading("MAX(Z.KM)", "Z", "X", "EXTRACT(MONTH FROM X.DTPAG) = " + M) +
                          ", 0), NULLIF(" + reading("MAX(Z.KM)", "Z", "X", "EXTRACT(MONTH FROM X.DTPAG) < " + M) +
                          ", 0), " + initial + ")";
  run.query(
      "SELECT B.CODIGO_BEM_PAR, B.PLACA, B.MODELO, "
      "CASE WHEN B.HORIMETRO = 'S' THEN '2' ELSE '1' END AS TIPOMEDIDOR, CAST(" +
      start + " AS NUMERIC(18,2)) AS HINICIAL, CAST(" + end +
      " AS NUMERIC(18,2)) AS HFINAL "
      "FROM VEICULO B INNER JOIN PT_CADPAT C ON C.CODIGO_PAT = B.CODIGO_BEM_PAR "
      "WHERE (B.BAIXADO = 'N' OR B.BAIXADO IS NULL) AND ((EXTRACT(MONTH FROM C.DATAE_PAT) <= " +
      s.Mes + " AND EXTRACT(YEAR FROM C.DATAE_PAT) = " + s.Mexer + ") OR (EXTRACT(YEAR FROM C.DATAE_PAT) < " + s.Mexer +
      ")) ORDER BY B.CODIGO_BEM_PAR, B.PLACA");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::HodometroHorimetro_MSG(q));
    run.line(kHodometroHorimetro, {s.IDPESSOA, q.str("CODIGO_BEM_PAR"), "1", s.CbMes, s.Mexer, q.str("TIPOMEDIDOR"),
                                   q.str("HINICIAL"), q.str("HFINAL"), "0.00", generator::emptyField});
  });
}

// ---- ConsumoCombustivel ----

const RecordLayout kConsumoCombustivel{"ConsumoCombustivel",
                                       {{"IDPESSOA", "S", 7},
                                        {"CODIGO", "N", 9},
                                        {"CDBEM", "N", 10},
                                        {"CATEGDESP", "S", 3},
                                        {"OBJETODESP", "S", 9},
                                        {"MES", "N", 2},
                                        {"ANO", "N", 4},
                                        {"QTDE", "Q", 10}}};

void ConsumoCombustivel(MonthlyRun& run) {
  if (!run.Cria_Arquivo("ConsumoCombustivel")) return;
  const auto& s = run.state();
  run.query(monthRows(s, "PR_CONSUMOCOMBUSTIVEL"));
  run.eachRow([&](db::Dataset& q) {
    run.line(kConsumoCombustivel, {s.IDPESSOA, q.str("CODIGO"), q.str("CDBEM"), q.str("CATEGDESP"), q.str("OBJETODESP"),
                                   q.str("MES"), q.str("ANO"), q.str("QTDE")});
  });
}

// ---- EstoqueCombustivel ----

const RecordLayout kEstoqueCombustivel{"EstoqueCombustivel",
                                       {{"IDPESSOA", "S", 7},
                                        {"CATEGORIA", "S", 3},
                                        {"código do combustível", "S", 9},
                                        {"mês"},
                                        {"Mexer", "N", 4},
                                        {"saldo anterior", "Q", 10},
                                        {"saldo atual", "Q", 10}}};

// The court's fuel codes, one line each, in this order.
constexpr std::array<const char*, 7> kFuelCodes = {"1", "2", "3", "4", "5", "6", "26"};

void EstoqueCombustivel(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstoqueCombustivel")) return;
  const auto& s = run.state();
  const int year = std::stoi(s.Mexer);
  const int month = std::stoi(s.CbMes);
  // The stock of every fuel product, summed by the court's fuel code: two
  // products of one fuel are one stock of it.
  const db::Dataset& stock = run.queryAll(
      "SELECT TRIM(CASE P.TIPOCOMB WHEN 'G' THEN '1' WHEN 'A' THEN '2' WHEN 'D' THEN '3' ELSE '26' END) "
      "AS COMBUSTIVEL, "
      "COALESCE(SUM(B.SALDO_ANTERIOR), 0) AS SALDO_ANTERIOR, COALESCE(SUM(B.SALDO_ATUAL), 0) AS SALDO_ATUAL "
      "FROM BALANCETE_COMPRAS(?, ?, '___.___.___') AS B INNER JOIN CADEST P ON P.CADPRO = B.PRODUTO "
      "WHERE P.TIPOPRO = 'C' GROUP BY 1",
      {Date{year, month, 1}, Date{year, month, daysInMonth(year, month)}});
  // Every fuel code has its line, with zero balances when no product has it;
  // the category only when some fuel product exists.
  const std::string categoria = stock.empty() ? "" : "1";
  db::Dataset lines({"COMBUSTIVEL", "SALDO_ANTERIOR", "SALDO_ATUAL"});
  for (const char* code : kFuelCodes) {
    const long found = stock.find({"COMBUSTIVEL"}, {code});
    if (found < 0)
      lines.appendRow({code, "0", "0"});
    else
      lines.appendRow({code, stock.at(static_cast<size_t>(found), "SALDO_ANTERIOR"),
                       stock.at(static_cast<size_t>(found), "SALDO_ATUAL")});
  }
  run.eachRow(lines, [&](db::Dataset& q) {
    run.line(kEstoqueCombustivel, {s.IDPESSOA, categoria, q.str("COMBUSTIVEL"), s.CbMes, s.Mexer,
                                   q.str("SALDO_ANTERIOR"), q.str("SALDO_ATUAL")});
  });
}

}  // namespace

void registerControleInterno(Registry& r) {
  r.add(kHodometroHorimetro, &HodometroHorimetro);
  r.add(kConsumoCombustivel, &ConsumoCombustivel);
  r.addEmpty("EntradaExtraCombustivel");
  r.addEmpty("SaidaExtraCombustivel");
  r.add(kEstoqueCombustivel, &EstoqueCombustivel);
}

}  // namespace quirana::records
