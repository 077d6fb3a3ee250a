// The Contábil files of the realisable assets and the restitutable
// deposits that the chronological numbering gathers, the financial
// transfers between entities, the daily allowances paid and the commitments
// tied to contracts, with the files of the block that the package carries
// empty.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"
#include "common/user_interface.hpp"
#include "config/config.hpp"
#include "database/lei_ato.hpp"
#include "generator/monthly_run.hpp"
#include "records/code_parts.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_depositos.hpp"

namespace quirana::records {
namespace {

using generator::emptyField;
using generator::FieldValue;
using generator::MonthlyRun;

std::string inMonth(const std::string& date, const generator::RunState& s) {
  return " EXTRACT(MONTH FROM " + date + ") = " + s.Mes + " AND EXTRACT(YEAR FROM " + date + ") = " + s.Mexer + " ";
}

// A field that only some movement types carry.
FieldValue only(bool carried, const std::string& value) { return carried ? FieldValue(value) : emptyField; }

// ---- MovimentoRealizavel, DepositoRestituivelPassivo ----

// The fields the two movement files share: the movement's number and type,
// its source and account, the creditor, date, amount, notes and the cash or
// bank movement, then the commitment.
std::vector<LayoutField> movementFields(const char* type, const char* docType, const char* doc) {
  return joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"CODIGO", "N", 9}, {"Mexer"}, {type, "N", 2}, {"FONTE", "S", 5}},
                              accountFields(),
                              {{"Mexer", "N", 4},
                               {"IDPESSOA", "S", 7},
                               {docType, "S", 2},
                               {doc, "S", 15},
                               {"DTLAN", "DTRACO", 10},
                               {"VALOR", "V", 16},
                               {"NOTAS", "S", 250},
                               {"SEQ_BANCOCAIXA", "S", 9},
                               {"Mexer"},
                               {"NEMPG", "N", 9},
                               {"ANO_NEMPG", "N", 4}}});
}

// The values of those fields; only a movement of type `withCommitment`
// names its commitment.
std::vector<FieldValue> movementValues(const generator::RunState& s, const db::Dataset& q, const char* type,
                                       const char* docType, const char* doc, std::string_view withCommitment) {
  const bool commitment = trimBlanks(q.str(type)) == withCommitment;
  return joined<FieldValue>({{s.IDPESSOA, q.str("CODIGO"), s.Mexer, q.str(type), q.str("FONTE")},
                             accountParts(q),
                             {s.Mexer, s.IDPESSOA, q.str(docType), q.str(doc), q.str("DTLAN"), q.str("VALOR"),
                              q.str("NOTAS"), q.str("SEQ_BANCOCAIXA"), s.Mexer, only(commitment, q.str("NEMPG")),
                              only(commitment, q.str("ANO_NEMPG"))}});
}

const RecordLayout kMovimentoRealizavel{
    "MovimentoRealizavel",
    joined<LayoutField>({movementFields("TIPOMOV", "TIPODOCDEV", "DOCDEV"), {{"IDPESSOA", "S", 7}}})};

// The month's rows of a table the numbering fills for the entity, in the
// order of their numbers; with `receiptAllocation`, the allocation FICHA of
// the row's receipt comes first, before the table's own columns.
std::string numbered(const std::string& table, const generator::RunState& s, bool receiptAllocation) {
  return std::string("SELECT ") + (receiptAllocation ? "B.FICHA, " : "") + "A.*, " + accountPartsSql("A.BALCO") +
         " FROM " + table + " A " + (receiptAllocation ? "LEFT JOIN RECEIT B ON B.NLANC = A.RECEIT " : "") +
         "WHERE A.IDPESSOA = " + s.IDPESSOA + " AND" + inMonth("A.DTLAN", s) + "ORDER BY A.CODIGO";
}

// Only a movement of type 8 (a realisable asset paid by a commitment)
// names its commitment.
void MovimentoRealizavel(MonthlyRun& run) {
  if (!run.Cria_Arquivo("MovimentoRealizavel")) return;
  const auto& s = run.state();
  run.query(numbered("PR_MOVIMENTOREALIZAVEL", s, false));
  run.eachRow([&](db::Dataset& q) {
    std::vector<FieldValue> values = movementValues(s, q, "TIPOMOV", "TIPODOCDEV", "DOCDEV", "8");
    values.push_back(s.IDPESSOA);
    run.line(kMovimentoRealizavel, values);
  });
}

const RecordLayout kDepositoRestituivelPassivo{
    "DepositoRestituivelPassivo",
    joined<LayoutField>(
        {movementFields("TIPO_DEPOSRESTITU", "TIPODOCCREDOR", "DOCCREDOR"), {{"IDPESSOA_NEMPG", "S", 7}}})};

// Only an inscription of type 1 names its commitment.
void DepositoRestituivelPassivo(MonthlyRun& run) {
  if (!run.Cria_Arquivo("DepositoRestituivelPassivo")) return;
  const auto& s = run.state();
  // The check names the receipt's allocation.
  run.query(numbered("PR_DEPOSRESTITU", s, true));
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::DepositoRestituivelPassivo_MSG(q));
    std::vector<FieldValue> values = movementValues(s, q, "TIPO_DEPOSRESTITU", "TIPODOCCREDOR", "DOCCREDOR", "1");
    values.push_back(only(trimBlanks(q.str("TIPO_DEPOSRESTITU")) == "1", q.str("IDPESSOA_NEMPG")));
    run.line(kDepositoRestituivelPassivo, values);
  });
}

const RecordLayout kEstornoDepositoRestituivelPassivo{"EstornoDepositoRestituivelPassivo",
                                                      {{"IDPESSOA", "S", 7},
                                                       {"CODIGO", "N", 9},
                                                       {"Mexer"},
                                                       {"CODDEP", "N", 9},
                                                       {"Mexer"},
                                                       {"DTLAN", "DTRACO", 10},
                                                       {"VALOR", "V", 16},
                                                       {"MOTIVO", "S", 250}}};

// The entity's own reversals only: the table holds those of every entity.
void EstornoDepositoRestituivelPassivo(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EstornoDepositoRestituivelPassivo")) return;
  const auto& s = run.state();
  run.query("SELECT A.* FROM PR_DEPOSRESTITU_EST A WHERE A.IDPESSOA = " + s.IDPESSOA + " AND" +
            inMonth("A.DTLAN", s) + "ORDER BY A.CODIGO");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEstornoDepositoRestituivelPassivo, {s.IDPESSOA, q.str("CODIGO"), s.Mexer, q.str("CODDEP"), s.Mexer,
                                                  q.str("DTLAN"), q.str("VALOR"), q.str("MOTIVO")});
  });
}

// ---- TransferenciaFinanceira ----

const RecordLayout kTransferenciaFinanceira{"TransferenciaFinanceira",
                                            {{"IDPESSOA", "S", 7},
                                             {"CODIGO", "N", 9},
                                             {"Mexer"},
                                             {"IDPESSOA_ORIGDEST", "S", 7},
                                             {"TIPOOPER", "S", 1},
                                             {"TIPOFLUXO", "S", 1},
                                             {"TIPONATUR", "S", 1},
                                             {"VALOR", "V", 16},
                                             {"DTLAN", "DTRACO", 10},
                                             {"SEQ_CAIXABANCO", "N", 10},
                                             {"Mexer"}}};

void TransferenciaFinanceira(MonthlyRun& run) {
  if (!run.Cria_Arquivo("TransferenciaFinanceira")) return;
  const auto& s = run.state();
  run.query("SELECT * FROM PR_TRANSFERENCIAFINANCEIRA WHERE IDPESSOA = " + s.IDPESSOA + " AND MES = " + s.Mes +
            " AND ANO = " + s.Mexer + " ORDER BY CODIGO");
  run.eachRow([&](db::Dataset& q) {
    run.line(kTransferenciaFinanceira,
             {s.IDPESSOA, q.str("CODIGO"), s.Mexer, q.str("IDPESSOA_ORIGDEST"), q.str("TIPOOPER"), q.str("TIPOFLUXO"),
              q.str("TIPONATUR"), q.str("VALOR"), q.str("DTLAN"), q.str("SEQ_CAIXABANCO"), s.Mexer});
  });
}

// ---- Diaria ----

const RecordLayout kDiaria{"Diaria",
                           {{"IDPESSOA", "S", 7},
                            {"SEQ", "N", 9},
                            {"ANO", "N", 4},
                            {"IDPESSOA", "S", 7},
                            {"código da lei de diárias", "S", 7},
                            {"código do ato de concessão", "S", 7},
                            {"DTINICIO", "DTRACO", 10},
                            {"DTFIM", "DTRACO", 10},
                            {"QUANTIDADE", "Q_1", 3},
                            {"vlr_uni", "V", 16},
                            {"vlr_total", "V", 16},
                            {"IBGE", "N", 5},
                            {"UF", "S", 2},
                            {"TIPO", "N", 2},
                            {"OBJETIVO", "7", 255}}};

constexpr const char* kLawFile = "LeiDiarias2013.xml";

// The allowances of the month's settlements. Their law comes from the
// register of allowance laws: without its file the allowances cannot be
// sent, and the file is closed empty and with errors.
void Diaria(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Diaria")) return;
  const auto& s = run.state();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(findFileNoCase(utf8Path(run.dm().config().CaminhoDB("D")), kLawFile), ec)) {
    const std::string where =
        "Acesse o menu Cadastros> Orçamento Financeiro> Lei Diárias e informe os dados necessários.";
    run.show({"Atenção", "Arquivo de Lei de Diárias não encontrado!\r" + where, Icon::Warning});
    run.Log("Diaria", "Arquivo de Lei de Diárias não encontrado!", where, 0);
    run.check(true);
    return;
  }
  const std::string law =
      db::LeiAto(run.CdsLeiAto(), {"TIPO_COD", "TB", "EXCLUIDO_SIMAM"}, {"1", "RORUV_DIARIAS", "N"});
  // The concession act is filed with the settlement as a fiscal document of
  // type 23.
  run.query("SELECT F.NUMDOC AS ATOCONC, B.NEMPG, A.NUMSUB, EXTRACT(YEAR FROM B.DATAE) AS ANO, "
            "A.LIQSEQ_ORDCRONOL AS SEQ, E.DT_SAIDA AS DTINICIO, E.DT_CHEGADA AS DTFIM, E.QTD AS QUANTIDADE, "
            "E.VLR_TOTAL, E.VLR_UNI, E.UF, E.CODCIDADE AS IBGE, SUBSTRING(E.MOTIVO FROM 1 FOR 255) AS OBJETIVO, "
            "'99' AS TIPO FROM VIEWLIQ A INNER JOIN DESPES B ON B.PKEMP = A.PKEMP "
            "INNER JOIN DESDIS C ON C.FICHA = B.FICHA INNER JOIN TABEMPRESA D ON D.EMPRESA = C.EMPRESA "
            "INNER JOIN TCMCE_DIARIA E ON E.PKEMP = A.PKEMP AND E.NUMSUB = A.NUMSUB "
            "LEFT JOIN VIEWLIQ_DOCFISCAL F ON F.PKEMP = A.PKEMP AND F.NUMSUB = A.NUMSUB AND F.TIPODOC = '23' "
            "WHERE C.EXTRA = 'N' AND A.VADEM > 0 AND D.CODAUDESP = " + s.IDPESSOA + " AND" + inMonth("A.DATAE", s) +
            "ORDER BY A.LIQSEQ_ORDCRONOL, B.NEMPG, A.NUMSUB");
  run.eachRow([&](db::Dataset& q) {
    const std::string act = db::LeiAto(run.CdsLeiAto(), db::kLeiAtoIndex, {q.str("ATOCONC"), "VIEWLIQ_DOCFISCAL", "N"});
    run.check(TMSG::Diaria_MSG(q));
    // The court wants the city without its state's two digits.
    run.line(kDiaria, {s.IDPESSOA, q.str("SEQ"), q.str("ANO"), s.IDPESSOA, law, act, q.str("DTINICIO"),
                       q.str("DTFIM"), q.str("QUANTIDADE"), q.str("VLR_UNI"), q.str("VLR_TOTAL"),
                       midChars(q.str("IBGE"), 3, 5), q.str("UF"), q.str("TIPO"), q.str("OBJETIVO")});
  });
}

// ---- EmpenhoXContrato ----

const RecordLayout kEmpenhoXContrato{"EmpenhoXContrato",
                                     {{"IDPESSOA", "S", 7},
                                      {"NEMPG", "N", 9},
                                      {"ANOEMPENHO", "N", 4},
                                      {"IDPESSOA", "S", 7},
                                      {"TIPOATO", "N", 1},
                                      {"TIPOORIG", "N", 1},
                                      {"CONTRATONUM", "S", 9},
                                      {"ANO", "N", 4},
                                      {"CGC_EMPR_CONTR", "S", 15}}};

// A contract of an earlier year is known to the court by its code before
// "/" (the whole code when it has none); the contracts before 2013 are not
// checked.
void EmpenhoXContrato(MonthlyRun& run) {
  if (!run.Cria_Arquivo("EmpenhoXContrato")) return;
  const auto& s = run.state();
  run.query("SELECT DISTINCT EXTRACT(YEAR FROM A.DATAE) AS ANOEMPENHO, A.NEMPG, "
            "REPLACE(REPLACE(REPLACE(TRIM(F.CGC),'.',''),'-',''),'/','') AS CGC_EMPR_CONTR, "
            "CASE WHEN E.ATAREGPRECO = 'S' THEN '2' ELSE '1' END AS TIPOATO, '1' AS TIPOORIG, E.ANO, A.CONTRATO, " +
            contractNumber("E") + " AS CONTRATONUM FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
            "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA INNER JOIN DESFOR D ON D.CODIF = A.CODIF "
            "INNER JOIN CONTRATOS E ON E.CODIGO = A.CONTRATO INNER JOIN TABEMPRESA F ON F.EMPRESA = E.EMPRESA "
            "WHERE (B.EXTRA = 'N' OR (B.EXTRA = 'S' AND B.BALCO LIKE '3211%')) AND A.VADEM > 0 AND" +
            inMonth("A.DATAE", s) + "AND C.CODAUDESP = " + s.IDPESSOA + " ORDER BY 1,2");
  run.eachRow([&](db::Dataset& q) {
    if (parseInteger(q.str("ANO")).value_or(0) > 2012) run.check(TMSG::EmpenhoXContrato_MSG(q));
    run.line(kEmpenhoXContrato, {s.IDPESSOA, q.str("NEMPG"), q.str("ANOEMPENHO"), s.IDPESSOA, q.str("TIPOATO"),
                                 q.str("TIPOORIG"), q.str("CONTRATONUM"), q.str("ANO"), q.str("CGC_EMPR_CONTR")});
  });
}

}  // namespace

void registerContabilDepositos(Registry& r) {
  r.add(kMovimentoRealizavel, &MovimentoRealizavel);
  r.addEmpty("EstornoMovimentoRealizavel");
  r.addEmpty("ReversaoEstornoEmpenho");
  r.add(kDepositoRestituivelPassivo, &DepositoRestituivelPassivo);
  r.add(kEstornoDepositoRestituivelPassivo, &EstornoDepositoRestituivelPassivo);
  r.add(kTransferenciaFinanceira, &TransferenciaFinanceira);
  r.add(kDiaria, &Diaria);
  r.add(kEmpenhoXContrato, &EmpenhoXContrato);
  r.addEmpty("DespesaNaoEmpenhada");
  r.addEmpty("EstornoDespesaNaoEmpenhada");
  r.addEmpty("ApropriacaoDespesaNaoEmpenhada");
  r.addEmpty("PagamentoDespesaNaoEmpenhada");
  r.addEmpty("EstornoPagamentoDespesaNaoEmpenhada");
  r.addEmpty("ReversaoFonteRestituivel");
  r.addEmpty("EstornoReversaoFonteRestituivel");
}

}  // namespace quirana::records
