// The Patrimônio module: the entity's assets, their opening balances and
// tags, third parties' assets, real estate measures and registrations, the
// sectors that hold assets, vehicles, asset movements and the commitments
// that paid for assets. The court asks for these files from 2014 on; only
// the assets and the vehicles are written for earlier years.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/data_packet.hpp"
#include "common/helpers.hpp"
#include "common/text.hpp"
#include "config/config.hpp"
#include "database/packet_dataset.hpp"
#include "generator/monthly_run.hpp"
#include "records/code_parts.hpp"
#include "records/procurement_sql.hpp"
#include "records/writers.hpp"
#include "validation/checks_patrimonio.hpp"

namespace quirana::records {
namespace {

using generator::FieldValue;
using generator::MonthlyRun;

// The files the court asks for from the financial year 2014.
bool askedFor(MonthlyRun& run) { return std::stoi(run.state().Mexer) >= 2014; }

// `column` in the selected month of the financial year.
std::string inMonth(MonthlyRun& run, const std::string& column) {
  const auto& s = run.state();
  // Returns the test with a space on both sides, so callers splice it right after "AND" or "WHERE"
  // and right before "AND" or "ORDER BY" without spaces of their own. Mes and Mexer go in as
  // literal text: Mes "03", Mexer "2020" and column A.DATAE_PAT give " EXTRACT(MONTH FROM
  // A.DATAE_PAT) = 03 AND EXTRACT(YEAR FROM A.DATAE_PAT) = 2020 ". Both state values must
  // therefore read as numbers for the query to parse.
  return " EXTRACT(MONTH FROM " + column + ") = " + s.Mes + " AND EXTRACT(YEAR FROM " + column + ") = " + s.Mexer + " ";
}

// The real-estate accounts; the first `count` codes, or the buildings of
// other kinds that the asset type marks as real estate.
std::string realEstate(int count, const std::string& detail) {
  // The order of this list matters because `count` takes a prefix of it. MedidaImovel's 7 uses
  // every code and ImovelXMatricula's 4 only the first four, so a code added at the front changes
  // both files.
  static const char* kCodes[] = {"1232101030000000000", "1232104030000000000", "1232101010000000000",
                                 "1232104010000000000", "1232105020000000000", "1232105010000000000",
                                 "1232105040000000000"};
  std::string codes;
  // Builds a quoted, comma-separated list with no comma before the first item; count 2 gives
  // "'1232101030000000000', '1232104030000000000'". `count` must stay between 1 and 7, the number
  // of entries in kCodes.
  for (int i = 0; i < count; ++i) codes += std::string(i ? ", '" : "'") + kCodes[i] + "'";
  // `detail` is the caller's SQL expression for the asset type's court code. It is compared only
  // for the single account tested here, so assets of the listed accounts qualify whatever their
  // type.
  return "(A.CODIGO_CPL_PAT IN (" + codes + ") OR (A.CODIGO_CPL_PAT = '1232105990000000000' AND " + detail +
         " IN (684, 685)))";
}

// A code read as an integer; blank is 0.
int integer(const db::Value& v) {
  const std::string text(trimBlanks(v.asString()));
  // The text is trimmed first, so a field of blanks gives 0 without being handed to asInt. Any
  // other value is read by v.asInt() on the original value, not on the trimmed text.
  return text.empty() ? 0 : static_cast<int>(v.asInt());
}

// ---- Bem ----

const RecordLayout kBem{"Bem",
                        {{"IDPESSOA", "S", 7},
                         {"CODIGO_PAT", "N", 10},
                         {"DESCR", "S", 250},
                         {"TIPO_PROPRIEDADE", "S", 1},
                         {"TIPO_NATUR", "S", 4},
                         {"categoria do bem", "S", 4},
                         {"TIPO_DETALHE", "S", 7},
                         {"TIPO_UTIL", "S", 1},
                         {"DT_AQUISICAO", "DTRACO", 10}}};

// The court's table of valid asset groupings, kept in the table folder.
db::Dataset CdsAgrupamentoBem_XML(MonthlyRun& run) {
  // The table folder is the configuration's "TD" path; the same text appears in the error message
  // below.
  const std::string folder = run.dm().config().CaminhoDB("TD");
  // The file name is matched in any letter case, so a copy named in lower case is still found.
  const std::filesystem::path file = findFileNoCase(utf8Path(folder), "PR_TipoAgrupamentoBem.XML");
  std::error_code ec;
  // The error_code form of is_regular_file returns false for a missing or unreadable path instead
  // of throwing. Both cases therefore end in the same message, which asks the user to copy the
  // file into the folder and generate again.
  if (!std::filesystem::is_regular_file(file, ec))
    throw std::runtime_error(
        "A tabela de agrupamentos de bens do TCE (PR_TipoAgrupamentoBem.XML) não foi encontrada "
        "na pasta de tabelas " +
        folder +
        ". Copie o arquivo do TCE-PR para essa pasta e gere "
        "novamente.");
  // The packet is turned into a dataset once, and Bem reads that dataset for every asset row.
  db::Dataset groupings = packetDataset(loadDataPacket(file));
  // Every column named in TMSG::kAgrupamentoBem must exist, because the per-asset check reads
  // them. The first missing column throws with its name and the file's path.
  for (std::string_view column : TMSG::kAgrupamentoBem)
    if (!groupings.hasColumn(column))
      throw std::runtime_error("A tabela de agrupamentos de bens do TCE (" + file.string() + ") não tem o campo " +
                               std::string(column) + ".");
  return groupings;
}

// Unlike the other generators here, Bem does not test the year, so the asset file is written for
// any financial year.
void Bem(MonthlyRun& run) {
  if (!run.Cria_Arquivo("Bem")) return;
  const auto& s = run.state();
  // The detail-level check runs once on the connection, before the asset query is opened.
  run.check(TMSG::Bem_MSGDETALHE(run.dm().Conexao()));
  // Loaded before the query, so a missing or incomplete grouping table throws before any line is
  // written.
  const db::Dataset groupings = CdsAgrupamentoBem_XML(run);
  // An opening run takes every asset acquired in an earlier year; any other run takes only the
  // assets acquired in the selected month. The opening branch carries its own " AND ", while the
  // monthly one depends on inMonth's leading space after " AND".
  const std::string period =
      s.Abertura ? " AND EXTRACT(YEAR FROM A.DATAE_PAT) < " + s.Mexer : " AND" + inMonth(run, "A.DATAE_PAT");
  // TIPO_PROPRIEDADE is '2' for origin O or E and '1' otherwise. TIPO_UTIL is '3' for accounts
  // starting 1232101, '2' for 1232105 or 1232104, and '1' otherwise. TIPO_NATUR is '3' for 124,
  // '1' for 1231, '2' for 1232, and NULL for any other account. The inner joins drop assets whose
  // type or entity row is missing.
  run.query(
      "SELECT A.CODIGO_PAT, A.DISCR_PAT AS DESCR, A.DATAE_PAT AS DT_AQUISICAO, "
      "RIGHT('000'||A.CODIGO_GRU_PAT,3)||'/'||A.CHAPA_PAT AS CHAPA_PAT, A.CODIGO_CPL_PAT AS CONTA_PCASP, "
      "C.CODIGO_TCE_TIP AS TIPO_DETALHE, "
      "CASE WHEN A.ORIG_PAT IN ('O','E') THEN '2' ELSE '1' END AS TIPO_PROPRIEDADE, "
      "CASE WHEN A.CODIGO_CPL_PAT LIKE '1232101%' THEN '3' "
      "WHEN A.CODIGO_CPL_PAT LIKE '1232105%' OR A.CODIGO_CPL_PAT LIKE '1232104%' THEN '2' ELSE '1' END AS TIPO_UTIL, "
      "CASE WHEN A.CODIGO_CPL_PAT LIKE '124%' THEN '3' WHEN A.CODIGO_CPL_PAT LIKE '1231%' THEN '1' "
      "WHEN A.CODIGO_CPL_PAT LIKE '1232%' THEN '2' END AS TIPO_NATUR "
      "FROM PT_CADPAT A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_PAT "
      "INNER JOIN PT_CADTIP C ON C.CODIGO_TIP = A.CODIGO_TIP_PAT WHERE B.CODAUDESP = " +
      s.IDPESSOA + period + " ORDER BY A.CODIGO_PAT");
  run.eachRow([&](db::Dataset& q) {
    // The category comes from the account and from the type's court code read through integer(),
    // so a blank code counts as 0. The value that is checked is the same one that is written.
    const std::string categoria = Retorna_TipoCategoriaBem(q.str("CONTA_PCASP"), integer(q.field("TIPO_DETALHE")));
    // Each row is checked against the groupings loaded above before its line is written.
    run.check(TMSG::Bem_MSG(q, categoria, groupings));
    run.line(kBem, {s.IDPESSOA, q.str("CODIGO_PAT"), q.str("DESCR"), q.str("TIPO_PROPRIEDADE"), q.str("TIPO_NATUR"),
                    categoria, q.str("TIPO_DETALHE"), q.str("TIPO_UTIL"), q.str("DT_AQUISICAO")});
  });
}

// ---- the files the court asks for and that this system writes empty ----

void emptyFile(MonthlyRun& run, const std::string& file) {
  // For years before 2014 nothing happens and no file exists. From 2014 on, the file is created
  // and left without lines.
  if (askedFor(run)) run.Cria_Arquivo(file);
}

// These six generators differ only in the file name they create empty.
void BemCisaoFusao(MonthlyRun& run) { emptyFile(run, "BemCisaoFusao"); }
void CoordenadaGeografica(MonthlyRun& run) { emptyFile(run, "CoordenadaGeografica"); }
void EstornoMovimentacaoBem(MonthlyRun& run) { emptyFile(run, "EstornoMovimentacaoBem"); }
void InventarioBem(MonthlyRun& run) { emptyFile(run, "InventarioBem"); }
void LocalizacaoImovel(MonthlyRun& run) { emptyFile(run, "LocalizacaoImovel"); }
void TerrenoXEdificacao(MonthlyRun& run) { emptyFile(run, "TerrenoXEdificacao"); }

// ---- SaldoAnteriorBem ----

const RecordLayout kSaldoAnteriorBem{
    "SaldoAnteriorBem", joined<LayoutField>({{{"IDPESSOA", "S", 7}, {"CODIGO_PAT", "N", 10}, {"mês"}, {"Mexer"}},
                                             accountFields(),
                                             {{"Mexer"}, {"VALOR_MOV", "V", 16}}})};

void SaldoAnteriorBem(MonthlyRun& run) {
  // askedFor is tested first, so for years before 2014 Cria_Arquivo is never called and no file
  // appears.
  if (!askedFor(run) || !run.Cria_Arquivo("SaldoAnteriorBem")) return;
  const auto& s = run.state();
  // Only an opening run checks the opening balances for inconsistencies, for the entity and month
  // of the run.
  if (s.Abertura) run.check(TMSG::SaldoAnteriorBem_INCONS(run.dm().Conexao(), s.IDPESSOA, s.Mes));
  // Sums, per asset and account, every movement dated before the financial year, for assets
  // acquired before it; a NULL sum becomes 0. The entity is reached through the asset's current
  // sector and that sector's destination, not the asset's own entity column. GROUP BY 1..15 covers
  // the three leading columns plus the accountPartsSql columns, so it assumes twelve account
  // columns; changing their number means changing this list.
  run.query("SELECT C.CODIGO_PAT, A.CODIGO_PAT_MOV, '01' AS MES, " + accountPartsSql("C.CODIGO_CPL_PAT") +
            ", COALESCE(CAST(SUM(A.VALOR_MOV) AS NUMERIC(18,2)),0) AS VALOR_MOV "
            "FROM PT_MOVBEM A INNER JOIN PT_CADPAT C ON C.CODIGO_PAT = A.CODIGO_PAT_MOV "
            "INNER JOIN PT_CADPATS D ON D.CODIGO_SET = C.CODIGO_SET_ATU_PAT "
            "INNER JOIN PT_CADPATD E ON E.CODIGO_DES = D.CODIGO_DES_SET "
            "INNER JOIN TABEMPRESA B ON B.EMPRESA = E.EMPRESA_DES WHERE B.CODAUDESP = " +
            s.IDPESSOA + " AND EXTRACT(YEAR FROM A.DATA_MOV) < " + s.Mexer + " AND EXTRACT(YEAR FROM C.DATAE_PAT) < " +
            s.Mexer + " GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15 ORDER BY 1");
  run.eachRow([&](db::Dataset& q) {
    // The month field is "00" in an opening run and the query's constant "01" otherwise. The
    // financial year fills two places of the layout.
    run.line(kSaldoAnteriorBem,
             joined<FieldValue>({{s.IDPESSOA, q.str("CODIGO_PAT"), s.Abertura ? "00" : q.str("MES"), s.Mexer},
                                 accountParts(q),
                                 {s.Mexer, q.str("VALOR_MOV")}}));
  });
}

// ---- TombamentoBem ----

const RecordLayout kTombamentoBem{
    "TombamentoBem",
    {{"IDPESSOA", "S", 7}, {"CODIGO_PAT", "N", 10}, {"DT_AQUISICAO", "DTRACO", 10}, {"TOMBO", "S", 30}}};

void TombamentoBem(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("TombamentoBem")) return;
  const auto& s = run.state();
  // Only the entity's own assets (origin not O or E) acquired in the month. TOMBO is the group
  // code left-padded with zeros to three digits, followed by the plate: group 7 and plate "1234"
  // give "0071234". Bem writes the same pieces with a slash between them.
  run.query(
      "SELECT A.CODIGO_PAT, A.DATAE_PAT AS DT_AQUISICAO, RIGHT('000'||A.CODIGO_GRU_PAT,3)||A.CHAPA_PAT AS TOMBO "
      "FROM PT_CADPAT A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_PAT "
      "WHERE A.ORIG_PAT NOT IN ('O','E') AND" +
      inMonth(run, "A.DATAE_PAT") + "AND B.CODAUDESP = " + s.IDPESSOA + " ORDER BY A.CODIGO_PAT");
  run.eachRow([&](db::Dataset& q) {
    run.line(kTombamentoBem, {s.IDPESSOA, q.str("CODIGO_PAT"), q.str("DT_AQUISICAO"), q.str("TOMBO")});
  });
}

// ---- PropriedadeBemTerceiro, BaixaPropriedadeBemTerceiro ----

const RecordLayout kPropriedadeBemTerceiro{"PropriedadeBemTerceiro",
                                           {{"IDPESSOA", "S", 7},
                                            {"CODIGO_PAT", "N", 9},
                                            {"CODIGO_PAT", "N", 10},
                                            {"DT_AQUISICAO", "DTRACO", 10},
                                            {"TIPOVINCULO", "N", 2},
                                            {"TIPOORIGEM"},
                                            {"TIPODOC", "S", 2},
                                            {"CNPJCREDOR", "S", 15}}};

void PropriedadeBemTerceiro(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("PropriedadeBemTerceiro")) return;
  const auto& s = run.state();
  // Third-party assets (origin O or E) acquired in the month, with fixed link type '99' and origin
  // type '4'. The supplier is a left join, so an asset without a supplier still yields a line with
  // empty document fields, which the check below sees.
  run.query("SELECT A.CODIGO_PAT, A.DATAE_PAT AS DT_AQUISICAO, '99' AS TIPOVINCULO, '4' AS TIPOORIGEM, " +
            documentDigits("C.INSMF") + " AS CNPJCREDOR, " + supplierDocumentType("C") +
            " AS TIPODOC FROM PT_CADPAT A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_PAT "
            "LEFT JOIN DESFOR C ON C.CODIF = A.CODIGO_FOR_PAT WHERE A.ORIG_PAT IN ('O','E') AND" +
            inMonth(run, "A.DATAE_PAT") + "AND B.CODAUDESP = " + s.IDPESSOA + " ORDER BY A.CODIGO_PAT");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::PropriedadeBemTerceiro_MSG(q));
    // CODIGO_PAT fills both the 9-character and the 10-character code fields of the layout.
    run.line(kPropriedadeBemTerceiro,
             {s.IDPESSOA, q.str("CODIGO_PAT"), q.str("CODIGO_PAT"), q.str("DT_AQUISICAO"), q.str("TIPOVINCULO"),
              q.str("TIPOORIGEM"), q.str("TIPODOC"), q.str("CNPJCREDOR")});
  });
}

const RecordLayout kBaixaPropriedadeBemTerceiro{
    "BaixaPropriedadeBemTerceiro",
    {{"IDPESSOA", "S", 7}, {"CODIGO_PAT", "N", 9}, {"DTBAIXA", "DTRACO", 10}, {"MOTIVO", "S", 250}}};

void BaixaPropriedadeBemTerceiro(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("BaixaPropriedadeBemTerceiro")) return;
  const auto& s = run.state();
  // Write-off movements (type 'B') in the month, for third-party assets only. The reason is a left
  // join, so a write-off without a reason has an empty MOTIVO. Ordering by asset, then movement
  // code, keeps several write-offs of one asset in their recorded order.
  run.query(
      "SELECT A.CODIGO_PAT, D.DATA_MOV AS DTBAIXA, E.DESCRICAO_BAI AS MOTIVO FROM PT_MOVBEM D "
      "INNER JOIN PT_CADPAT A ON A.CODIGO_PAT = D.CODIGO_PAT_MOV INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_PAT "
      "LEFT JOIN PT_CADBAI E ON E.CODIGO_BAI = D.CODIGO_BAI_MOV "
      "WHERE D.TIPO_MOV = 'B' AND A.ORIG_PAT IN ('O','E') AND" +
      inMonth(run, "D.DATA_MOV") + "AND B.CODAUDESP = " + s.IDPESSOA + " ORDER BY A.CODIGO_PAT, D.CODIGO_MOV");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::BaixaPropriedadeBemTerceiro_MSG(q));
    run.line(kBaixaPropriedadeBemTerceiro, {s.IDPESSOA, q.str("CODIGO_PAT"), q.str("DTBAIXA"), q.str("MOTIVO")});
  });
}

// ---- MedidaImovel, ImovelXMatricula ----

const RecordLayout kMedidaImovel{"MedidaImovel",
                                 {{"IDPESSOA", "S", 7},
                                  {"CODIGO_PAT", "N", 10},
                                  {"DT_AQUISICAO", "DTRACO", 10},
                                  {"TIPOMEDIDA", "S", 3},
                                  {"VALORMEDIDA", "Q", 10}}};

void MedidaImovel(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("MedidaImovel")) return;
  // Real-estate assets of the seven listed accounts acquired in the month; a NULL area is written
  // as 0. The asset type is a left join, so an asset without a type has a NULL court code and
  // qualifies only through the listed accounts.
  const auto& s = run.state();
  // The unit's court code only when the asset's unit names exactly one unit.
  run.query(
      "SELECT A.CODIGO_PAT, A.DATAE_PAT AS DT_AQUISICAO, "
      "CAST(COALESCE(A.AREATOT_PAT,0) AS DOUBLE PRECISION) AS VALORMEDIDA, "
      "CASE WHEN (SELECT COUNT(*) FROM CADUNIMEDIDA U WHERE U.SIGLA = A.TPMED_PAT) = 1 "
      "THEN (SELECT U.TCEMT_COD FROM CADUNIMEDIDA U WHERE U.SIGLA = A.TPMED_PAT) ELSE '2' END AS TIPOMEDIDA "
      "FROM PT_CADPAT A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_PAT "
      "LEFT JOIN PT_CADTIP C ON C.CODIGO_TIP = A.CODIGO_TIP_PAT WHERE" +
      inMonth(run, "A.DATAE_PAT") + "AND B.CODAUDESP = " + s.IDPESSOA + " AND " + realEstate(7, "C.CODIGO_TCE_TIP") +
      " ORDER BY A.CODIGO_PAT");
  run.eachRow([&](db::Dataset& q) {
    run.line(kMedidaImovel,
             {s.IDPESSOA, q.str("CODIGO_PAT"), q.str("DT_AQUISICAO"), q.str("TIPOMEDIDA"), q.str("VALORMEDIDA")});
  });
}

const RecordLayout kImovelXMatricula{"ImovelXMatricula",
                                     {{"IDPESSOA", "S", 7},
                                      {"CODIGO_PAT", "N", 10},
                                      {"MATR", "S", 15},
                                      {"REG", "S", 3},
                                      {"DATAREG_PAT", "DTRACO", 10},
                                      {"TIPODOC", "S", 2},
                                      {"CNPJCREDOR", "S", 15}}};

void ImovelXMatricula(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("ImovelXMatricula")) return;
  const auto& s = run.state();
  // Only the first four real-estate accounts are read here, against seven in MedidaImovel. REG '1'
  // and TIPODOC '3' are constants. The document comes from the supplier linked by CODIGO_CAR_PAT
  // through a left join, so an asset without one is kept with an empty CNPJCREDOR.
  run.query("SELECT A.CODIGO_PAT, A.DATAREG_PAT, A.NREGIS_PAT AS MATR, '1' AS REG, '3' AS TIPODOC, " +
            documentDigits("C.INSMF") +
            " AS CNPJCREDOR FROM PT_CADPAT A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_PAT "
            "LEFT JOIN DESFOR C ON C.CODIF = A.CODIGO_CAR_PAT LEFT JOIN PT_CADTIP D ON D.CODIGO_TIP = A.CODIGO_TIP_PAT "
            "WHERE" +
            inMonth(run, "A.DATAE_PAT") + "AND B.CODAUDESP = " + s.IDPESSOA + " AND " +
            realEstate(4, "D.CODIGO_TCE_TIP") + " ORDER BY A.CODIGO_PAT");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::ImovelXMatricula_MSG(q));
    // DATAREG_PAT is selected without an alias, so it is read under its own column name.
    run.line(kImovelXMatricula, {s.IDPESSOA, q.str("CODIGO_PAT"), q.str("MATR"), q.str("REG"), q.str("DATAREG_PAT"),
                                 q.str("TIPODOC"), q.str("CNPJCREDOR")});
  });
}

// ---- SetorBemPatrimonial, VinculacaoSetor ----

const RecordLayout kSetorBemPatrimonial{"SetorBemPatrimonial",
                                        {{"IDPESSOA", "S", 7}, {"codigo_set", "S", 7}, {"noset_set", "S", 100}}};

void SetorBemPatrimonial(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("SetorBemPatrimonial")) return;
  const auto& s = run.state();
  // Every sector of the entity, with no date filter, so each run from 2014 on writes the full list
  // again.
  run.query(
      "SELECT A.CODIGO_SET, A.NOSET_SET FROM PT_CADPATS A INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_SET "
      "WHERE B.CODAUDESP = " +
      s.IDPESSOA + " ORDER BY A.CODIGO_SET");
  run.eachRow([&](db::Dataset& q) {
    run.line(kSetorBemPatrimonial, {s.IDPESSOA, q.str("CODIGO_SET"), q.str("NOSET_SET")});
  });
}

const RecordLayout kVinculacaoSetor{
    "VinculacaoSetor",
    {{"IDPESSOA", "S", 7}, {"codigo_set", "S", 7}, {"Mexer"}, {"orgao_des", "N", 2}, {"unidade_des", "N", 3}}};

void VinculacaoSetor(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("VinculacaoSetor")) return;
  const auto& s = run.state();
  // The same sectors as SetorBemPatrimonial, except that the inner join to PT_CADPATD leaves out a
  // sector without a destination. The year field is the run's financial year, not a column.
  run.query(
      "SELECT A.CODIGO_SET, C.ORGAO_DES, C.UNIDADE_DES FROM PT_CADPATS A "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_SET INNER JOIN PT_CADPATD C ON C.CODIGO_DES = A.CODIGO_DES_SET "
      "WHERE B.CODAUDESP = " +
      s.IDPESSOA + " ORDER BY A.CODIGO_SET");
  run.eachRow([&](db::Dataset& q) {
    run.line(kVinculacaoSetor, {s.IDPESSOA, q.str("CODIGO_SET"), s.Mexer, q.str("ORGAO_DES"), q.str("UNIDADE_DES")});
  });
}

// ---- LocalizacaoBemMovel ----

const RecordLayout kLocalizacaoBemMovel{"LocalizacaoBemMovel",
                                        {{"IDPESSOA", "S", 7},
                                         {"CDBEM", "S", 10},
                                         {"TIPO", "S", 2},
                                         {"CDSETOR", "S", 7},
                                         {"DATA_MOV", "DTRACO", 10},
                                         {"CPF", "S", 15}}};

void LocalizacaoBemMovel(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("LocalizacaoBemMovel")) return;
  const auto& s = run.state();
  // Moves ('A') and write-offs ('B') of the month, written as TIPO '1' and '2'. The entity is the
  // movement's own. The CPF is taken through documentDigits from the sector the movement points
  // to.
  run.query(
      "SELECT A.CODIGO_PAT_MOV AS CDBEM, A.CODIGO_SET_MOV AS CDSETOR, A.DATA_MOV, " + documentDigits("D.CPF_SET") +
      " AS CPF, CASE WHEN A.TIPO_MOV = 'B' THEN '2' ELSE '1' END AS TIPO FROM PT_MOVBEM A "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_MOV INNER JOIN PT_CADPAT C ON C.CODIGO_PAT = A.CODIGO_PAT_MOV "
      "INNER JOIN PT_CADPATS D ON D.CODIGO_SET = A.CODIGO_SET_MOV WHERE A.TIPO_MOV IN ('A','B') "
      "AND B.CODAUDESP = " +
      s.IDPESSOA + " AND" + inMonth(run, "A.DATA_MOV") + "ORDER BY A.CODIGO_PAT_MOV, A.CODIGO_MOV");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::LocalizacaoBemMovel_MSG(q));
    // Each location row is checked before its line is written.
    run.line(kLocalizacaoBemMovel,
             {s.IDPESSOA, q.str("CDBEM"), q.str("TIPO"), q.str("CDSETOR"), q.str("DATA_MOV"), q.str("CPF")});
  });
}

// ---- VeiculoEquipamento ----

const RecordLayout kVeiculoEquipamento{"VeiculoEquipamento",
                                       {{"IDPESSOA", "S", 7},
                                        {"codigo_bem_par", "N", 10},
                                        {"ANO", "N", 4},
                                        {"CATEGORIA", "S", 3},
                                        {"COMBUSTIVEL", "S", 9},
                                        {"fipe_codmodelo", "S", 12},
                                        {"placa", "S", 12},
                                        {"renavam", "S", 20}}};

void VeiculoEquipamento(MonthlyRun& run) {
  // askedFor is not tested, so the vehicle file is written in every financial year.
  if (!run.Cria_Arquivo("VeiculoEquipamento")) return;
  // COMBUSTIVEL maps G to '1', A to '2', D to '3', F to '26', and any other or NULL code to
  // '99999'; CATEGORIA is always '1'. The earlier-year branch depends on the literal '01' being
  // compared with Mes as spliced into the query. Vehicles without a linked asset or entity are
  // dropped by the inner joins.
  const auto& s = run.state();
  // In January also every vehicle acquired in an earlier year.
  run.query(
      "SELECT C.CODIGO_BEM_PAR, C.ANO, C.RENAVAM, C.PLACA, C.MODELO, C.FIPE_CODMODELO, '1' AS CATEGORIA, "
      "CASE C.COMBUSTIVEL WHEN 'G' THEN '1' WHEN 'A' THEN '2' WHEN 'D' THEN '3' WHEN 'F' THEN '26' "
      "ELSE '99999' END AS COMBUSTIVEL FROM VEICULO C INNER JOIN PT_CADPAT A ON A.CODIGO_PAT = C.CODIGO_BEM_PAR "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA_PAT WHERE B.CODAUDESP = " +
      s.IDPESSOA + " AND ((" + inMonth(run, "A.DATAE_PAT") + ") OR ('01' = " + s.Mes +
      " AND EXTRACT(YEAR FROM A.DATAE_PAT) < " + s.Mexer + ")) ORDER BY C.CODIGO_BEM_PAR, C.PLACA");
  run.eachRow([&](db::Dataset& q) {
    run.check(TMSG::VeiculoEquipamento_MSG(q));
    // Each vehicle is checked first, and its fields are then written in layout order.
    run.line(kVeiculoEquipamento, {s.IDPESSOA, q.str("CODIGO_BEM_PAR"), q.str("ANO"), q.str("CATEGORIA"),
                                   q.str("COMBUSTIVEL"), q.str("FIPE_CODMODELO"), q.str("PLACA"), q.str("RENAVAM")});
  });
}

// ---- MovimentacaoBem ----

const RecordLayout kMovimentacaoBem{"MovimentacaoBem", joined<LayoutField>({{{"IDPESSOA", "S", 7},
                                                                             {"SEQ", "S", 15},
                                                                             {"ANO", "N", 4},
                                                                             {"CODIGO_PAT_MOV", "S", 10},
                                                                             {"TIPOOPER", "S", 2},
                                                                             {"DATA_MOV", "DTRACO", 10},
                                                                             {"DESCR", "S", 250},
                                                                             {"VALOR", "V", 16},
                                                                             {"constante N"},
                                                                             {"sete espaços"},
                                                                             {"TEMLICITACAO"},
                                                                             {"NUMPRO", "S", 9},
                                                                             {"MODALI", "S", 2},
                                                                             {"ANOLIC", "N", 4}},
                                                                            accountFields(),
                                                                            {{"Mexer"}}})};

void MovimentacaoBem(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("MovimentacaoBem")) return;
  // TEMLICITACAO is 'S' whenever NUMLIC_MOV is not empty, even when it is not a number and so
  // joins no procurement, which leaves NUMPRO and ANOLIC empty. Movements pass when their asset is
  // flagged 'S', has no flag, or has no asset row at all. The test on G keeps only the running
  // entity's movements.
  const auto& s = run.state();
  // The movement keeps the procurement's number as text: a text that is no
  // number (empty, as a rule) names no procurement instead of failing the
  // whole query.
  const std::string procurement =
      "CASE WHEN TRIM(A.NUMLIC_MOV) SIMILAR TO '[0-9]{1,9}' THEN CAST(TRIM(A.NUMLIC_MOV) AS INTEGER) END";
  // TIPOOPER: 'A' gives '2'; 'T' gives '10' when it incorporates and '11' otherwise; 'R' gives
  // '24' for a negative value and '23' otherwise; 'B' gives the write-off reason's court code; any
  // other type gives NULL. VALOR is the absolute value, so for 'R' the sign survives only in
  // TIPOOPER: -50 becomes '24' with 50.
  run.query(
      "SELECT A.SEQ_ORDCRO AS SEQ, A.CODIGO_MOV, A.CODIGO_PAT_MOV, EXTRACT(YEAR FROM A.DATA_MOV) AS ANO, "
      "CASE WHEN A.TIPO_MOV = 'A' THEN '2' "
      "WHEN A.TIPO_MOV = 'T' AND A.INCORPORA_MOV = 'S' THEN '10' WHEN A.TIPO_MOV = 'T' THEN '11' "
      "WHEN A.TIPO_MOV = 'R' AND A.VALOR_MOV < 0 THEN '24' WHEN A.TIPO_MOV = 'R' THEN '23' "
      "WHEN A.TIPO_MOV = 'B' THEN D.CODIGO_TCE_BAI END AS TIPOOPER, "
      "A.DATA_MOV, B.DESCRICAO_TMV AS DESCR, T.CODIGO_TCE_TIP AS TIPO_CONTAS_BEM, "
      "CASE WHEN A.NUMLIC_MOV <> '' THEN 'S' ELSE 'N' END AS TEMLICITACAO, F.NUMPRO, F.ANO AS ANOLIC, " +
      modalityCode("F.LICIT") + " AS MODALI, " + accountPartsSql("E.CODIGO_CPL_PAT") +
      ", CAST(ABS(COALESCE(A.VALOR_MOV,0)) AS DOUBLE PRECISION) AS VALOR "
      "FROM PT_MOVBEM A LEFT JOIN PT_TIPOMOV B ON B.CODIGO_TMV = A.TIPO_MOV "
      "LEFT JOIN PT_CADBAI D ON D.CODIGO_BAI = A.CODIGO_BAI_MOV LEFT JOIN PT_CADPAT E ON E.CODIGO_PAT = "
      "A.CODIGO_PAT_MOV "
      "LEFT JOIN PT_CADTIP T ON T.CODIGO_TIP = E.CODIGO_TIP_PAT LEFT JOIN CONPLA_TCE C ON C.BALCO = E.CODIGO_CPL_PAT "
      "LEFT JOIN CADLIC F ON F.NUMLIC = " +
      procurement +
      " LEFT JOIN TABEMPRESA G ON G.EMPRESA = A.EMPRESA_MOV "
      "WHERE G.CODAUDESP = " +
      s.IDPESSOA + " AND" + inMonth(run, "A.DATA_MOV") +
      "AND ((E.ENVIATCE_PAT = 'S') OR (E.ENVIATCE_PAT IS NULL)) ORDER BY A.SEQ_ORDCRO, A.CODIGO_MOV");
  run.eachRow([&](db::Dataset& q) {
    // The constant "N" and seven blanks fill fixed positions between VALOR and TEMLICITACAO, and
    // the financial year closes the line after the account parts.
    run.line(kMovimentacaoBem,
             joined<FieldValue>({{s.IDPESSOA, q.str("SEQ"), q.str("ANO"), q.str("CODIGO_PAT_MOV"), q.str("TIPOOPER"),
                                  q.str("DATA_MOV"), q.str("DESCR"), q.str("VALOR"), "N", "       ",
                                  q.str("TEMLICITACAO"), q.str("NUMPRO"), q.str("MODALI"), q.str("ANOLIC")},
                                 accountParts(q),
                                 {s.Mexer}}));
  });
}

// ---- EmpenhoBemPatrimonial, EstornoEmpenhoBemPatrimonial ----

// An asset's commitment, its acquisition movement and the asset's entity.
constexpr const char* kAssetCommitment =
    "LEFT JOIN PT_CADPAT P ON P.CODIGO_PAT = EM.CODIGO_PAT_PTE LEFT JOIN PT_MOVBEM A ON P.CODIGO_PAT = "
    "A.CODIGO_PAT_MOV "
    "LEFT JOIN TABEMPRESA T ON T.EMPRESA = P.EMPRESA_PAT WHERE (NOT EM.NEMPG_PTE IS NULL) AND (A.TIPO_MOV = 'A') "
    "AND DESPES.ELEMENTO IN ('51','52','61') AND";

// The commitment's own year, or the asset's acquisition year when the commitment has none.
// kAssetCommitment, used alongside it, ends in "AND", so whatever follows must start with a
// condition: inMonth's leading space or an explicit one.
constexpr const char* kCommitmentYear = "COALESCE(EM.ANOEMP_PTE, EXTRACT(YEAR FROM P.DATAE_PAT)) AS ANO_EMPENHO";

const RecordLayout kEmpenhoBemPatrimonial{"EmpenhoBemPatrimonial",
                                          {{"IDPESSOA", "S", 7},
                                           {"SEQ", "N", 15},
                                           {"ANO", "N", 4},
                                           {"NRO_EMPENHO", "N", 9},
                                           {"ANO_EMPENHO", "N", 4},
                                           {"CODAUDESP", "N", 7}}};

void EmpenhoBemPatrimonial(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("EmpenhoBemPatrimonial")) return;
  // Commitments of the month with a positive value in elements 51, 52 or 61. Each is tied to an
  // asset through PT_CADPAT_EMPEN and to that asset's acquisition movement. SELECT DISTINCT drops
  // the repeats the joins produce, and ORDER BY 2, 1, 4 sorts by sequence, asset and commitment
  // number.
  const auto& s = run.state();
  // Each line carries the entity of its asset, whichever entity runs.
  run.query(std::string("SELECT DISTINCT A.CODIGO_PAT_MOV, A.SEQ_ORDCRO AS SEQ, EXTRACT(YEAR FROM A.DATA_MOV) AS ANO, "
                        "EM.NEMPG_PTE AS NRO_EMPENHO, ") +
            kCommitmentYear + ", T.CODAUDESP FROM DESPES LEFT JOIN PT_CADPAT_EMPEN EM ON EM.PKEMP_PTE = DESPES.PKEMP " +
            kAssetCommitment + inMonth(run, "DESPES.DATAE") + "AND DESPES.VADEM > 0 ORDER BY 2, 1, 4");
  run.eachRow([&](db::Dataset& q) {
    run.line(kEmpenhoBemPatrimonial,
             {s.IDPESSOA, q.str("SEQ"), q.str("ANO"), q.str("NRO_EMPENHO"), q.str("ANO_EMPENHO"), q.str("CODAUDESP")});
  });
}

const RecordLayout kEstornoEmpenhoBemPatrimonial{"EstornoEmpenhoBemPatrimonial",
                                                 {{"IDPESSOA", "S", 7},
                                                  {"SEQEST", "N", 15},
                                                  {"ANO", "N", 4},
                                                  {"SEQ", "N", 15},
                                                  {"ANO", "N", 4},
                                                  {"NRO_EMPENHO", "N", 9},
                                                  {"ANO_EMPENHO", "N", 4},
                                                  {"CODAUDESP", "N", 7},
                                                  {"DATAE", "DTRACO", 10},
                                                  {"VALOR", "V", 16},
                                                  {"PRODU", "S", 250}}};

void EstornoEmpenhoBemPatrimonial(MonthlyRun& run) {
  if (!askedFor(run) || !run.Cria_Arquivo("EstornoEmpenhoBemPatrimonial")) return;
  // Negative commitments of the month, joined through PKEMPA, the key of the commitment they
  // annul, and limited to assets of the running entity, unlike EmpenhoBemPatrimonial. VALOR flips
  // the sign, so -120.50 is written as 120.50, and PRODU is cut to 250 characters. ORDER BY 4, 1,
  // 8 sorts by annulment sequence, asset and date.
  const auto& s = run.state();
  // The annulment refers to the asset's acquisition movement, as the
  // commitment's own line does: another movement of the asset would write
  // the same reversal again.
  run.query(
      std::string("SELECT DISTINCT A.CODIGO_PAT_MOV, A.SEQ_ORDCRO AS SEQ, T.CODAUDESP, "
                  "EM.SEQ_EMPENHOEST AS SEQEST, EXTRACT(YEAR FROM A.DATA_MOV) AS ANO, EM.NEMPG_PTE AS NRO_EMPENHO, ") +
      kCommitmentYear +
      ", DESPES.DATAE, CAST((DESPES.VADEM * -1) AS NUMERIC(18,2)) AS VALOR, "
      "SUBSTRING(DESPES.PRODU FROM 1 FOR 250) AS PRODU FROM DESPES "
      "INNER JOIN PT_CADPAT_EMPEN EM ON EM.PKEMP_PTE = DESPES.PKEMPA " +
      kAssetCommitment + " T.CODAUDESP = " + s.IDPESSOA + " AND" + inMonth(run, "DESPES.DATAE") +
      "AND DESPES.VADEM < 0 ORDER BY 4, 1, 8");
  run.eachRow([&](db::Dataset& q) {
    // ANO fills both year fields, the annulment's and the commitment's.
    run.line(kEstornoEmpenhoBemPatrimonial,
             {s.IDPESSOA, q.str("SEQEST"), q.str("ANO"), q.str("SEQ"), q.str("ANO"), q.str("NRO_EMPENHO"),
              q.str("ANO_EMPENHO"), q.str("CODAUDESP"), q.str("DATAE"), q.str("VALOR"), q.str("PRODU")});
  });
}

}  // namespace

// Files with a layout are registered with it. The six files written empty are registered by name
// only.
void registerPatrimonio(Registry& r) {
  r.add(kBem, &Bem);
  r.add("BemCisaoFusao", &BemCisaoFusao);
  r.add(kSaldoAnteriorBem, &SaldoAnteriorBem);
  r.add(kTombamentoBem, &TombamentoBem);
  r.add(kPropriedadeBemTerceiro, &PropriedadeBemTerceiro);
  r.add(kBaixaPropriedadeBemTerceiro, &BaixaPropriedadeBemTerceiro);
  r.add(kMedidaImovel, &MedidaImovel);
  r.add(kImovelXMatricula, &ImovelXMatricula);
  r.add(kSetorBemPatrimonial, &SetorBemPatrimonial);
  r.add(kVinculacaoSetor, &VinculacaoSetor);
  r.add(kLocalizacaoBemMovel, &LocalizacaoBemMovel);
  r.add("CoordenadaGeografica", &CoordenadaGeografica);
  r.add(kVeiculoEquipamento, &VeiculoEquipamento);
  r.add(kMovimentacaoBem, &MovimentacaoBem);
  r.add("EstornoMovimentacaoBem", &EstornoMovimentacaoBem);
  r.add(kEmpenhoBemPatrimonial, &EmpenhoBemPatrimonial);
  r.add(kEstornoEmpenhoBemPatrimonial, &EstornoEmpenhoBemPatrimonial);
  r.add("InventarioBem", &InventarioBem);
  r.add("LocalizacaoImovel", &LocalizacaoImovel);
  r.add("TerrenoXEdificacao", &TerrenoXEdificacao);
}

}  // namespace quirana::records
