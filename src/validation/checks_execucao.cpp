#include "validation/checks_execucao.hpp"

#include <string>

#include "common/helpers.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

int linha(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// The documents of a settlement, or of its reversal, under `Arquivo`.
bool fiscalDocument(const db::Dataset& cds, std::string_view Arquivo) {
  std::string tabela(trimBlanks(cds.str("TABELA")));
  std::erase(tabela, '\'');
  const std::string resolver = "MÓDULO CONTAS/RORUV - CADASTRO DE " + tabela + "\r (DOCUMENTO: " + cds.str("NUMDOC") +
                               "\r EMPENHO Nº: " + cds.str("NEMPG") + "\r LIQUIDAÇÃO Nº " + cds.str("NUMSUB") + ")";
  const std::string tipoSerie = cds.str("TIPOSERIE");
  bool found = false;
  if (tipoSerie == "99" && cds.str("SERIE") == "NINF") {
    Log(Arquivo, "Tipo da Série é 99, portanto, a série da nota deve ser informada.", resolver, linha(cds));
    found = true;
  }
  if (!inTable(std::string_view(tipoSerie), TIPOSERIE_TCE)) {
    Log(Arquivo, "Tipo da Série não existe na tabela padrão TipoSerieFiscal do TCE.", resolver, linha(cds));
    found = true;
  }
  return found;
}

}  // namespace

bool Liquidacao_MSG(const db::Dataset& cds) {
  if (!trimBlanks(cds.str("LIQUIDANTE")).empty()) return false;
  Log("Liquidacao", "CPF/CNPJ não informado.",
      "MÓDULO QORN8 PRINCIPAL - CADASTRO DE USUÁRIOS DO SISTEMA\r (NOME LIQUIDANTE: " + cds.str("NOME") +
          " EMPENHO Nº " + cds.str("NEMPG") + ")",
      linha(cds));
  return true;
}

bool DocumentoFiscalLiquidacao_MSG(const db::Dataset& cds) { return fiscalDocument(cds, "DocumentoFiscalLiquidacao"); }

bool EstornoDocumentoFiscalLiquidacao_MSG(const db::Dataset& cds) {
  return fiscalDocument(cds, "EstornoDocumentoFiscalLiquidacao");
}

bool LiquidacaoQuantitativaEmpenho_MSG(const db::Dataset& cds) {
  const std::string resolver = "MÓDULO CONTAS - CADASTRO DE ITEM DE LIQUIDAÇÃO\r (EMPENHO Nº " + cds.str("NEMPG") +
                               " LIQUIDAÇÃO Nº " + cds.str("NUMSUB") + ")";
  const std::string categoria = cds.str("CATEG_DESP");
  const std::string objeto = cds.str("OBJETO_DESP");
  bool found = false;
  const auto log = [&](std::string_view descricao) {
    Log("LiquidacaoQuantitativaEmpenho", descricao, resolver, linha(cds));
    found = true;
  };
  if (categoria.empty() || objeto.empty())
    log("Relacionamento de Categoria da Despesa do TCE e Objeto da Despesa TCE não informada no item da "
        "liquidação.");
  if (!inTable(CodePair(categoria, objeto), CATEG_OBJ_TCE))
    log("Relacionamento de Categoria da Despesa do TCE e Objeto da Despesa TCE não existe na tabela padrão "
        "TipoCategoriaXObjetoDespesa do TCE.");
  if (!inTable(std::string_view(cds.str("UNIDMED")), MEDIDA_TCE))
    log("Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE.");
  return found;
}

bool DetalheEmpenho_MSG(const db::Dataset& cds, bool personFound) {
  constexpr std::string_view A = "DetalheEmpenho";
  const std::string CNPJCREDOR = cds.str("CNPJCREDOR");
  const std::string commitment = "(EMPENHO Nº " + cds.str("NEMPG") + "\r" + "  FICHA Nº " + cds.str("FICHA") + "\r" +
                                 "  CÓD. FORNECEDOR Nº " + cds.str("CODIF") + "\r" + "  DOCUMENTO FORNECEDOR Nº " +
                                 CNPJCREDOR + ")";
  const std::string pessoas = "MÓDULO TCE-PR - CADASTRO DE PESSOAS \r " + commitment;
  const std::string_view TIPODOC = trimBlanks(cds.str("TIPODOC"));
  const bool blank = isBlank(CNPJCREDOR);
  bool logged = false;
  auto log = [&](std::string_view descricao, const std::string& resolver) {
    Log(A, descricao, resolver, linha(cds));
    logged = true;
  };
  if (!personFound) log("O Credor vinculado ao Empenho não existe no Cadastro de Pessoas.", pessoas);
  if (TIPODOC == "2" && !blank && !cpf(CNPJCREDOR)) log("O CPF do Credor do Empenho é Inválido.", pessoas);
  if (TIPODOC == "3" && !blank && !cgc(CNPJCREDOR)) log("O CNPJ do Credor do Empenho é Inválido.", pessoas);
  if (blank)
    log("O CPF/CNPJ do Credor do Empenho não pode ser vazio.",
        "MÓDULO CONTAS - CADASTRO DE FORNECEDORES \r " + commitment);
  return logged;
}

std::pair<std::string, std::string> AutorizadorDespesa_MSG(const db::Dataset& cds, std::string_view Arquivo,
                                                           const db::Dataset& CdsTabAutorizador) {
  const std::string PODER = cds.str("PODER"), ORGAO = cds.str("ORGAO"), UNIDADE = cds.str("UNIDADE");
  const long found = CdsTabAutorizador.find({"PODER", "ORGAO", "UNIDADE"}, {PODER, ORGAO, UNIDADE});
  if (found >= 0) return {"F", CdsTabAutorizador.at(found, "CPF").asString()};
  Log(Arquivo,
      "NÃO EXISTE AUTORIZADOR PARA O PODER, ÓRGÃO E UNIDADE INFORMADOS \rNA FICHA DO EMPENHOINFORME O AUTORIZADOR "
      "PARA O PODER: " + PODER + ", ÓRGÃO: " + ORGAO + " e UNIDADE: " + UNIDADE + "\r" +
          " DENTRO DO CADASTRO DE AUTORIZADOR DE DESPESA POR UNIDADE",
      "MÓDULO CONTAS - FICHA DO EMPENHO\r (EMPENHO Nº " + cds.str("NEMPG") + " E FICHA Nº " + cds.str("FICHA") + ")",
      linha(cds));
  return {"T", ""};
}

}  // namespace quirana::TMSG
