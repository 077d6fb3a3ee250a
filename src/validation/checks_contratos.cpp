/*
 * Record checks for the contract files; each logs against the current record number and answers
 * whether it logged anything. PessoaIndex is built once from the people register and then queried
 * by ParteContrato_MSG for each party row. Both sides of that lookup are normalised the same way:
 * the type is trimmed, and the number keeps only its non-separator characters.
 */
#include "validation/checks_contratos.hpp"

#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

// Only dots, hyphens and slashes are dropped after trimming; any other character stays. For
// example, " 12.345.678/0001-90 " becomes 12345678000190.
std::string digits(std::string_view document) {
  std::string r;
  for (char c : trimBlanks(document))
    if (c != '.' && c != '-' && c != '/') r += c;
  return r;
}

std::string contract(const db::Dataset& cds) {
  return "MÓDULO CONTAS - CADASTRO DE CONTRATOS\r (CONTRATO Nº " + cds.str("CODIGO") + ")";
}

// Logs the message when the field is blank; answers whether it was.
bool blank(const db::Dataset& cds, const char* field, std::string_view Arquivo, std::string_view Descricao,
           const std::string& Resolver) {
  if (!isBlank(cds.str(field))) return false;
  Log(Arquivo, Descricao, Resolver, line(cds));
  return true;
}

}  // namespace

// Register rows with the same type and normalised number collapse into one set entry.
PessoaIndex::PessoaIndex(const db::Dataset& CdsPessoa) {
  for (size_t r = 0; r < CdsPessoa.size(); ++r)
    documents_.emplace(std::string(trimBlanks(CdsPessoa.at(r, "TIPODOC").asString())),
                       digits(CdsPessoa.at(r, "DOC").asString()));
}

bool PessoaIndex::contains(const std::string& TIPODOC, const std::string& DOC) const {
  return documents_.count({std::string(trimBlanks(TIPODOC)), digits(DOC)}) > 0;
}

bool Contrato_MSG(const db::Dataset& cds) {
  // The blank and slash checks both run, so one row can log several messages. A blank number has
  // no slash once trimmed, so at most one of these two logs.
  bool logged =
      blank(cds, "CONTRATONUM", "Contrato", "O Número Detalhado do Contrato não pode ser vazio.", contract(cds));
  if (trimBlanks(cds.str("CONTRATONUM")).find('/') != std::string_view::npos) {
    Log("Contrato", "O Número Detalhado do Contrato possui caracter inválido.", contract(cds), line(cds));
    logged = true;
  }
  // blank is called before the || so the regime check still runs and logs even when an earlier
  // check already did.
  return blank(cds, "REGEXE", "Contrato", "O campo Regime de Execução não foi informado.", contract(cds)) || logged;
}

bool ParteContrato_MSG(const db::Dataset& cds, const PessoaIndex& CdsPessoa) {
  const std::string DOC_RESP = cds.str("DOC_RESP");
  if (CdsPessoa.contains(cds.str("TIPODOC_RESP"), DOC_RESP)) return false;
  Log("ParteContrato", "A combinação entre o Tipo e Número do Documento da Parte não existe na tabela de Pessoas",
      contract(cds) + "\r (DOCUMENTO Nº " + DOC_RESP + ")", line(cds));
  return true;
}

bool AditivoContrato_MSG(const db::Dataset& cds) {
  return blank(cds, "DOC_RESP", "AditivoContrato", "CPF do Assinante não informado.", contract(cds));
}

bool PublicacaoContrato_MSG(const db::Dataset& cds) {
  return blank(cds, "CDORGAOOFICIAL", "PublicacaoContrato", "Contrato não possui o Órgão Oficial informado.",
               contract(cds));
}

bool PublicacaoAditivoContrato_MSG(const db::Dataset& cds) {
  return blank(cds, "CDORGAOOFICIAL", "PublicacaoAditivoContrato",
               "Aditivo de Contrato não possui o Órgão Oficial informado.",
               "MÓDULO CONTAS - CADASTRO DE CONTRATOS - ABA ADITAMENTOS \r (CONTRATO Nº " + cds.str("CODIGO") + ")");
}

}  // namespace quirana::TMSG
