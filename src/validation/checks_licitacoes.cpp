/*
 * Checks the procurement records. Each per-row check tests fields of the writer's dataset on its
 * current row and logs every failing test with that row's number. The resolver names the
 * procurement by PROCLIC and LICIT, and the check returns whether it logged; tests within one
 * check do not stop one another. VencedorLicitacao_INCON instead reads the winning items from the
 * database and logs each lot number that IsCarac flags, numbering its messages by query row.
 */
#include "validation/checks_licitacoes.hpp"

#include <algorithm>

#include "common/helpers.hpp"
#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// "(LICITAÇÃO Nº 000012013 MODALIDADE CONVITE)" after the place to correct.
std::string procurement(const db::Dataset& cds) {
  return "(LICITAÇÃO Nº " + cds.str("PROCLIC") + " MODALIDADE " + cds.str("LICIT") + ")";
}

std::string cadastro(const db::Dataset& cds) {
  return "MÓDULO COMPRAS - CADASTRO DE LICITAÇÃO \r " + procurement(cds);
}

constexpr const char* kPublicacao = "MÓDULO COMPRAS - CADASTRO DE PUBLICAÇÃO DA LICITAÇÃO. \r";

// Resolver for a missing publication date, shared by both publication checks.
std::string publicationDate(const db::Dataset& cds) {
  return std::string(kPublicacao) + "Verifique a data de publicação no cadastro de publicações. \r" + procurement(cds);
}

}  // namespace

bool SituacaoLicitacao_MSG(const db::Dataset& cds) {
  constexpr std::string_view A = "SituacaoLicitacao";
  const std::string parecer = "MÓDULO COMPRAS - CADASTRO DE PARECER DE LICITAÇÃO \r " + procurement(cds);
  bool logged = false;
  auto log = [&](std::string_view descricao, const std::string& resolver) {
    Log(A, descricao, resolver, line(cds));
    logged = true;
  };
  if (isBlank(cds.str("DTREAL"))) log("Data da realização não foi informado.", cadastro(cds));
  if (isBlank(cds.str("TIPODOC_PARECER")))
    log("Responsável não informado ou o campo Tipo de Documento do Responsável (Parecer da Licitação) não foi "
        "informado.",
        parecer);
  if (isBlank(cds.str("DOC_PARECER")))
    log("Campo Documento do Responsável (Parecer da Licitação) não foi informado.", parecer);
  const std::string_view situacao = trimBlanks(cds.str("SITUACAO"));
  // Situations 2 to 5, compared after trimming, require a MOTIVO; any other situation accepts a
  // blank one.
  if ((situacao == "2" || situacao == "3" || situacao == "4" || situacao == "5") && isBlank(cds.str("MOTIVO")))
    log("Situação da Licitação é 2,3,4 ou 5, portanto, o motivo não pode ser vazio.", parecer);
  return logged;
}

bool Licitacao_MSG(const db::Dataset& cds) {
  constexpr std::string_view A = "Licitacao";
  bool logged = false;
  auto log = [&](std::string_view descricao) {
    Log(A, descricao, cadastro(cds), line(cds));
    logged = true;
  };
  // A process number that is no number is as missing as a zero.
  const std::string_view processo = trimBlanks(cds.str("NUM_PROCESSO"));
  // find_first_not_of('0') returns npos for an all-zero or empty text, so 000 logs the same as an
  // absent number while 0012 passes.
  if (!allDigits(processo) || processo.find_first_not_of('0') == std::string_view::npos)
    log("Número do Processo Administrativo não informado");
  if (trimBlanks(cds.str("CLASSIF_OBJETO")) == "-1") log("Tipo de execução da obra não informado");
  if (isBlank(cds.str("REGIME_EXEC"))) log("Tipo de execução da obra não informado");
  // Modality 6 combined with nature 3 is rejected on its own, whatever the other fields hold.
  if (trimBlanks(cds.str("MODALI")) == "6" && trimBlanks(cds.str("NATUREZA")) == "3")
    log("A combinação idModalidadeLicitação = 6 e idNaturezaLicitacao = 3 \rnão existe na tabela "
        "ModalidadeXNaturezaLicitacao.\r A licitação não é de registro de preço e o campo \"Chamamento Público\" "
        "éstá marcado.");
  const db::Value& edital = cds.field("DTEDITAL");
  const db::Value& abertura = cds.field("DTABERTURA");
  // The dates are compared only when both are set; an edital dated after the opening logs.
  if (!edital.isNull() && !abertura.isNull() && edital.asDate() > abertura.asDate())
    log("Data de Abertura é menor que a Data do Edital da Licitação.");
  return logged;
}

bool LicitacaoXFuncionalProgramatica_MSG(const db::Dataset& cds) {
  if (!isBlank(cds.str("FICHA"))) return false;
  Log("LicitacaoXFuncionalProgramatica", "Licitação sem ficha vinculada.", cadastro(cds), line(cds));
  return true;
}

bool MapaEditalLicitacao_MSG(const db::Dataset& cds) {
  const std::string MEDIDA = cds.str("MEDIDA");
  // MEDIDA is matched exactly as read, without trimming, against MEDIDA_TCE.
  if (std::find(MEDIDA_TCE.begin(), MEDIDA_TCE.end(), MEDIDA) != MEDIDA_TCE.end()) return false;
  Log("MapaEditalLicitacao",
      "ERRO 891: Tipo de unidade de medida não informado ou não existe na tabela padrão do TCE. ",
      "MÓDULO COMPRAS - CADASTRO DE UNIDADE DE MEDIDA \r " + procurement(cds), line(cds));
  return true;
}

bool PublicacaoEditalLicitacao_MSG(const db::Dataset& cds) {
  constexpr std::string_view A = "PublicacaoEditalLicitacao";
  // Builds the resolver naming which supplier field to check; the text passed in completes its
  // sentence.
  const auto supplier = [&](const char* missing) {
    return std::string(kPublicacao) + "Verifique se o fornecedor foi informado na licitação ou se o " + missing +
           " não foi informado no cadastro do fornecedor. \r" + procurement(cds);
  };
  bool logged = false;
  auto log = [&](std::string_view descricao, const std::string& resolver) {
    Log(A, descricao, resolver, line(cds));
    logged = true;
  };
  if (isBlank(cds.str("TIPODOC"))) log("Fornecedor ou Tipo de Documento não foi informado.", supplier("tipo de documento"));
  if (isBlank(cds.str("CNPJCREDOR"))) log("CPF/CNPJ não informado.", supplier("CNPJ"));
  // DTPUB counts as missing only when it is empty, whereas TIPODOC and CNPJCREDOR go through
  // isBlank.
  if (cds.str("DTPUB").empty()) log("A data de publicação do edital não pode ser vazia.", publicationDate(cds));
  return logged;
}

bool PublicacaoEditalLicitacaoMural_MSG(const db::Dataset& cds) {
  if (!cds.str("DTPUB").empty()) return false;
  Log("PublicacaoEditalLicitacaoMural", "A data de publicação do edital não pode ser vazia.", publicationDate(cds),
      line(cds));
  return true;
}

bool VencedorLicitacao_INCON(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                             const std::string& A, const std::string& LICITACAO_SEL, bool REENVIO) {
  // LICITACAO_SEL is placed inside an IN list, so its default of 0 keeps the SQL valid when
  // nothing is marked.
  const std::string marked = "A.NUMLIC IN (" + LICITACAO_SEL + ")";
  // With REENVIO only the marked procurements are read; otherwise those dated in month M of year A
  // are added to them.
  const std::string processes =
      REENVIO ? marked
              : "((EXTRACT(MONTH FROM A.DATAE) = " + M + " AND EXTRACT(YEAR FROM A.DATAE) = " + A + ") OR " + marked +
                    ")";
  // COALESCE gives a missing lot the value 1, and L.SUBEM >= 1 keeps only items whose SUBEM is at
  // least 1. The arguments are spliced into the SQL text, so they must already be in the form the
  // header requires.
  const db::Dataset lots = db.query(
      "SELECT A.PROCLIC, A.LICIT, A.NUMLIC, COALESCE(D.LOTELIC,'1') AS LOTELIC "
      "FROM CADLIC A INNER JOIN PROLIC B ON B.NUMLIC = A.NUMLIC INNER JOIN DESFOR C ON C.CODIF = B.CODIF "
      "INNER JOIN CADPRO L ON L.NUMLIC = B.NUMLIC AND L.CODIF = B.CODIF INNER JOIN CADEST P ON P.CADPRO = L.CADPRO "
      "INNER JOIN CADPROLIC D ON D.NUMLIC = A.NUMLIC AND D.ITEM = L.ITEMORCPED "
      "INNER JOIN TABEMPRESA E ON E.EMPRESA = A.EMPRESA "
      "WHERE E.CODAUDESP = " + IDPESSOA + " AND L.SUBEM >= 1 AND " + processes + " ORDER BY 2, 3, 4");
  bool found = false;
  // Every row whose LOTELIC satisfies IsCarac logs, numbered from 1 in query order.
  for (size_t r = 0; r < lots.size(); ++r) {
    if (!IsCarac(lots.at(r, "LOTELIC").asString())) continue;
    found = true;
    Log("VencedorLicitacao", "CAMPO \"NÚMERO DO LOTE\" NÃO PODE SER DIFERENTE DE NÚMERO",
        "MÓDULO COMPRAS - CADASTRO DE LICITAÇÕES \r(LICITAÇÃO Nº " + lots.at(r, "PROCLIC").asString() + "\r" +
            " MODALIDADE " + lots.at(r, "LICIT").asString() + ")",
        static_cast<int>(r + 1));
  }
  return found;
}

}  // namespace quirana::TMSG
