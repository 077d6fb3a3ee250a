#include "validation/checks_execucao.hpp"

#include <string>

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

}  // namespace quirana::TMSG
