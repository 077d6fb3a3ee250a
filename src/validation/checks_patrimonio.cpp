/*
 * Implements the asset-register checks. Record checks read the current row and log with its record
 * number. Bem_MSG looks up a row's four type codes, normalized to integer text, in the court's
 * grouping dataset, and Bem_MSGDETALHE lists the asset types in use that lack a court detail code.
 * SaldoAnteriorBem_INCONS compares, account by account, the asset movements before the working
 * year with the ledger balance of one month. Each check returns true when it logged.
 */
#include "validation/checks_patrimonio.hpp"

#include <vector>

#include "common/decimal.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

std::string assetResolver(const db::Dataset& cds) {
  return "MÓDULO PATRIMÔNIO - CADASTRO BENS. \r(BEM SEQUÊNCIA " + cds.str("CODIGO_PAT") + ")";
}

// A code read as an integer, as the court's table holds it: blank is 0.
std::string integerText(const std::string& code) {
  const std::string_view t = trimBlanks(code);
  if (t.empty()) return "0";
  try {
    return std::to_string(std::stoll(std::string(t)));
  } catch (const std::exception&) {
    return std::string(t);
  }
}

// The supplier and its document of an asset row: rules 1 (type) and 2
// (number), each with its own explanation.
bool supplierDocument(const db::Dataset& cds, std::string_view Arquivo, const std::string& where) {
  bool logged = false;
  const std::string tail = " \r(BEM SEQUÊNCIA " + cds.str("CODIGO_PAT") + ")";
  if (isBlank(cds.str("TIPODOC"))) {
    Log(Arquivo, "Fornecedor ou Tipo de Documento não foi informado.",
        where + " foi informado no Bem ou se o tipo de documento não foi informado no cadastro do fornecedor." + tail,
        line(cds));
    logged = true;
  }
  if (isBlank(cds.str("CNPJCREDOR"))) {
    Log(Arquivo, "CPF/CNPJ não informado.",
        where + " foi informado no Bem ou se o número do CPF/CNPJ não foi informado no cadastro do fornecedor." + tail,
        line(cds));
    logged = true;
  }
  return logged;
}

// A null amount becomes zero with two decimals, matching the NUMERIC(18,2) casts of the queries.
Decimal amount(const db::Value& v) { return v.isNull() ? Decimal{0, 2} : v.asDecimal(); }

}  // namespace

bool Bem_MSGDETALHE(db::Connection& db) {
  // Lists only the types with no court code that at least one asset uses; DISTINCT keeps one row
  // per type.
  const db::Dataset types = db.query(
      "SELECT DISTINCT A.CODIGO_TIP, A.DESCRICAO_TIP FROM PT_CADTIP A INNER JOIN PT_CADPAT C "
      "ON C.CODIGO_TIP_PAT = A.CODIGO_TIP WHERE A.CODIGO_TCE_TIP IS NULL ORDER BY A.CODIGO_TIP");
  // One message per type, numbered by its 1-based position in the result rather than by a writer
  // row.
  for (size_t r = 0; r < types.size(); ++r)
    Log("Bem",
        "Tipo de Detalhamento do Bem não preenchido no cadastro de Tipo de Bem. \rEsse tipo está vinculado ao menos a "
        "um "
        "Bem.",
        "MÓDULO TCE PR - RELACIONAMENTO DE TIPO DE BEM. \r(TIPO CÓDIGO: " + types.at(r, "CODIGO_TIP").asString() +
            "\r" + "(TIPO NOME: " + types.at(r, "DESCRICAO_TIP").asString() + ")",
        static_cast<int>(r + 1));
  return !types.empty();
}

bool Bem_MSG(const db::Dataset& cds, const std::string& categoria, const db::Dataset& CdsAgrupamentoBem_XML) {
  const std::string TIPO_NATUR = cds.str("TIPO_NATUR");
  const std::string TIPO_DETALHE = cds.str("TIPO_DETALHE");
  const std::string TIPO_UTIL = cds.str("TIPO_UTIL");
  // The four values are matched position by position with the names kAgrupamentoBem lists; the
  // category comes from the caller, not the row.
  const std::vector<std::string> names(kAgrupamentoBem.begin(), kAgrupamentoBem.end());
  // Normalizing both sides lets "02" in the row match 2 in the table, and a blank match 0.
  if (CdsAgrupamentoBem_XML.find(names, {integerText(TIPO_NATUR), integerText(categoria), integerText(TIPO_DETALHE),
                                         integerText(TIPO_UTIL)}) >= 0)
    return false;
  // The record number appears in the text as well as being the logged line.
  const std::string record = std::to_string(cds.recNo());
  Log("Bem",
      "A combinação entre (idTipoNaturezaBem, idTipoCategoriaBem, idTipoDetalhamentoBem e idTipoUtilizacaoBem) \r"
      "declarada na linha " +
          record + " da tabela (Bem) não pode ser diferente das possibilidades existentes " + "\r" +
          "na tabela (TipoAgrupamentoBem)." + "\r" + "Conta Contábil Nº " + cds.str("CONTA_PCASP") + "\r" +
          "Tipo da Natureza Nº " + TIPO_NATUR + "\r" + "Tipo da Categoria Nº " + categoria + "\r" +
          "Tipo do Detalhamento Nº " + TIPO_DETALHE + "\r" + "Tipo de Utilização Nº " + TIPO_UTIL,
      "\r(CHAPA Nº " + cds.str("CHAPA_PAT") + ")" + "\r" + "AS POSSÍVEIS SOLUÇÕES SÃO: " + "\r" +
          " 1 - VERIFIQUE NO TCE PR, TIPO DE BEM SE O CÓDIGO DO TIPO DO TCE INFORMADO ESTÁ CORRETO." + "\r\r" +
          " 2 - VERIFIQUE SE É NECESSÁRIO CRIAR MAIS OPÇÕES DE TIPO DE BEM NO QORN PARA " + "\r" +
          "     VINCULAR O TIPO DE DETALHAMENTO DO TCE E INFORMAR O NOVO TIPO NO CADASTRO DO BEM." + "\r\r" +
          " 3 - VERIFIQUE NO MÓDULO PATRIMÔNIO, CADASTRO DE BENS SE O NÚMERO DA CONTA CONTÁBIL INFORMADO ESTÁ CORRETO.",
      line(cds));
  return true;
}

bool SaldoAnteriorBem_INCONS(db::Connection& db, const std::string& IDPESSOA, const std::string& M) {
  // The working year is read in SQL; IDPESSOA and M are spliced into the statements as text, so
  // they must already be valid SQL literals.
  constexpr const char* kYear = "(SELECT CADCLI.MEXER FROM CADCLI)";
  // Sums, per account code of the asset (CODIGO_CPL_PAT), the movements dated before the working
  // year, for assets whose current sector belongs to the entity.
  const db::Dataset assets = db.query(
      "SELECT C.CODIGO_CPL_PAT AS BALCO, CAST(COALESCE(SUM(A.VALOR_MOV),0) AS NUMERIC(18,2)) AS VALOR "
      "FROM PT_MOVBEM A INNER JOIN PT_CADPAT C ON C.CODIGO_PAT = A.CODIGO_PAT_MOV "
      "INNER JOIN PT_CADPATS D ON D.CODIGO_SET = C.CODIGO_SET_ATU_PAT "
      "INNER JOIN PT_CADPATD E ON E.CODIGO_DES = D.CODIGO_DES_SET INNER JOIN TABEMPRESA B ON B.EMPRESA = E.EMPRESA_DES "
      "WHERE B.CODAUDESP = " +
      IDPESSOA + " AND EXTRACT(YEAR FROM A.DATA_MOV) < " + kYear + " GROUP BY 1 ORDER BY 1");
  bool found = false;
  // Assets and their accumulated depreciation: the sign of the balance
  // follows the nature of the account.
  const auto compare = [&](const std::string& prefixes, const std::string& balance, const std::string& rule,
                           const std::string& accounts) {
    // The ledger side is the balance of month M of the working year, for IE 0 or 1 and the given
    // prefixes, per account.
    const db::Dataset ledger =
        db.query("SELECT A.BALCO, CAST(SUM(" + balance +
                 ") AS NUMERIC(18,2)) AS TOTAL FROM CONDIA_TCE A "
                 "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.UG WHERE B.CODAUDESP = " +
                 IDPESSOA + " AND A.IE IN (0,1) AND EXTRACT(MONTH FROM A.DATAE) = " + M +
                 " AND EXTRACT(YEAR FROM A.DATAE) = " + kYear + " AND (" + prefixes + ") GROUP BY 1 ORDER BY 1");
    // Only accounts that appear in the ledger result are compared; an asset account with no ledger
    // row that month gets no message.
    for (size_t r = 0; r < ledger.size(); ++r) {
      const std::string BALCO = ledger.at(r, "BALCO").asString();
      const long a = assets.find({"BALCO"}, {BALCO});
      // An account with no asset movements compares as zero.
      const Decimal asset = a < 0 ? Decimal{0, 2} : amount(assets.at(static_cast<size_t>(a), "VALOR"));
      const Decimal total = amount(ledger.at(r, "TOTAL"));
      // Both sides carry two decimals, so equal units mean equal amounts.
      if (asset.units == total.units) continue;
      found = true;
      // The line is the account's 1-based position in the ledger result.
      Log("SaldoAnteriorBem",
          rule + ": A soma da conta contábil " + BALCO + " com o valor " + asset.toString() + " é diferente " + "\r" +
              " do total de (Débitos - Créditos) da conta " + BALCO + " com o valor " + total.toString() +
              " contabilizados " + "\r" + " no módulo Diário para o Saldo de Balanço.",
          " 1 - Verifique os valores informados de Débito e Crédito para as contas " + accounts +
              " \r     do módulo Diário Razão.\r 2 - Verifique os movimentos dos bens relacionados a conta contábil " +
              BALCO + " no módulo Patrimônio. " + "\r" +
              " É possível que os movimentos de exercício anterior do patrimônio do QORN não estejam iguais " + "\r" +
              " aos movimentos lançados no SIM AM 2012.",
          static_cast<int>(r + 1));
    }
  };
  // Asset accounts, whose balance is debits minus credits.
  compare(
      "A.BALCO LIKE '1231%' OR A.BALCO LIKE '1232%' OR A.BALCO LIKE '1241%' OR A.BALCO LIKE '1242%' "
      "OR A.BALCO LIKE '1243%'",
      "COALESCE(A.DEBIT,0) - COALESCE(A.CREDI,0)", "REGRA 5075", "1231, 1232, 1241, 1242 e 1243");
  // Accumulated depreciation accounts, whose balance is credits minus debits.
  compare("A.BALCO LIKE '1238%' OR A.BALCO LIKE '1239%' OR A.BALCO LIKE '1248%' OR A.BALCO LIKE '1249%'",
          "COALESCE(A.CREDI,0) - COALESCE(A.DEBIT,0)", "REGRA 5076", "1238, 1239 , 1248 e 1249");
  return found;
}

bool PropriedadeBemTerceiro_MSG(const db::Dataset& cds) {
  // Completes the sentence as "Verifique se o fornecedor foi informado no Bem ...".
  return supplierDocument(cds, "PropriedadeBemTerceiro",
                          "MÓDULO PATRIMÔNIO - CADASTRO BENS. \rVerifique se o fornecedor");
}

bool ImovelXMatricula_MSG(const db::Dataset& cds) {
  return supplierDocument(cds, "ImovelXMatricula",
                          "MÓDULO PATRIMÔNIO - CADASTRO BENS - ABA BENS IMÓVEIS - CÓDIGO DO CARTÓRIO \rVerifique se o "
                          "fornecedor (cartório)");
}

bool BaixaPropriedadeBemTerceiro_MSG(const db::Dataset& cds) {
  // Only a blank reason is reported; its value is not checked.
  if (!isBlank(cds.str("MOTIVO"))) return false;
  Log("BaixaPropriedadeBemTerceiro", "Tipo de motivo da baixa não informado no movimento de baixa do bem.",
      assetResolver(cds), line(cds));
  return true;
}

bool LocalizacaoBemMovel_MSG(const db::Dataset& cds) {
  // The message points to the sector, since the CPF belongs to the sector's responsible person.
  if (!isBlank(cds.str("CPF"))) return false;
  Log("LocalizacaoBemMovel", "CPF do responsável não informado no cadastro de setor do bem.",
      "MÓDULO PATRIMÔNIO - CADASTRO DE SETORES DE BENS \r(SETOR CÓDIGO " + cds.str("CDSETOR") + ")", line(cds));
  return true;
}

bool VeiculoEquipamento_MSG(const db::Dataset& cds) {
  const std::string vehicle = "MÓDULO COMPRAS - CADASTRO DE VEÍCULOS. \r(PLACA Nº " + cds.str("PLACA");
  const std::string where = vehicle + ", DESCRIÇÃO " + cds.str("MODELO") + ")";
  bool logged = false;
  // Each missing field gives its own message, and any of them makes the check return true.
  const auto log = [&](std::string_view descricao, const std::string& resolver) {
    Log("VeiculoEquipamento", descricao, resolver, line(cds));
    logged = true;
  };
  if (isBlank(cds.str("FIPE_CODMODELO")))
    log("Código FIPE do veículo não foi informado.", vehicle + " DESCRIÇÃO " + cds.str("MODELO") + ")");
  if (isBlank(cds.str("RENAVAM"))) log("Número do Renavam do veículo não foi informado.", where);
  if (isBlank(cds.str("CODIGO_BEM_PAR"))) log("Veículo não possui código de Bem Patrimonial informado.", where);
  return logged;
}

}  // namespace quirana::TMSG
