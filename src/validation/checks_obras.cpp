/*
 * Checks the works records. Three per-row checks log each blank field of the writer's dataset
 * through BlankFields, which records whether anything was logged. ResponsabilidadeTecnica_MSG
 * reads the period's works with their inspectors and logs a missing inspector, CPF or CREA, taking
 * one query row per work.
 */
#include "validation/checks_obras.hpp"

#include "common/text.hpp"

namespace quirana::TMSG {
namespace {

int line(const db::Dataset& cds) { return static_cast<int>(cds.recNo()); }

std::string work(const db::Dataset& cds) { return "(OBRA Nº " + cds.str("NUMERO") + ")"; }

// Logs each message whose field is blank; answers whether any was.
struct BlankFields {
  // Held by reference, so the dataset must outlive the BlankFields value.
  const db::Dataset& cds;
  std::string_view Arquivo;
  bool logged = false;

  // Returns at once for a field that isBlank accepts as filled; otherwise logs at the dataset's
  // current row and sets logged, which stays true for the rest of the check.
  void operator()(const char* field, std::string_view Descricao, const std::string& Resolver) {
    if (!isBlank(cds.str(field))) return;
    Log(Arquivo, Descricao, Resolver, line(cds));
    logged = true;
  }
};

}  // namespace

bool AssociacaoIntervencaoAnterior_MSG(const db::Dataset& cds) {
  const std::string cadastro = "MÓDULO CONTAS - CADASTRO DE OBRAS\r " + work(cds);
  BlankFields blank{cds, "AssociacaoIntervencaoAnterior"};
  blank("INTERVENCAO_ANT", "Número da intervenção da obra anterior a 2013 não informado.", cadastro);
  blank("ANOINI", "Data de Início da obra anterior a 2013 não informado.", cadastro);
  return blank.logged;
}

bool Intervencao_MSG(const db::Dataset& cds) {
  const std::string cadastro = "MÓDULO CONTAS - CADASTRO DE OBRAS\r " + work(cds);
  const std::string especificacoes = "MÓDULO CONTAS - CADASTRO DE OBRAS, ABA ESPECIFICAÇÕES \r " + work(cds);
  const std::string obras = "MÓDULO CONTAS - CADASTRO DE OBRAS \r " + work(cds);
  BlankFields blank{cds, "Intervencao"};
  blank("NOME", "Descrição da obra não informado.", cadastro);
  blank("OBJETO", "Objeto da obra não informado.", cadastro);
  blank("DIMENSAO", "Quantidade da obra não informado.", especificacoes);
  blank("UNID", "Unidade de Medida da obra não informado.", especificacoes);
  blank("PRAZO", "Prazo da obra não informado.", obras);
  blank("VALOR", "Valor da obra não informado.", obras);
  blank("REGIME", "Regime de Execução da obra não informado.", obras);
  blank("TIPOOBRA", "Tipo da obra não informado.", obras);
  const std::string DATA = cds.str("DATA");
  // DATA also counts as missing when it is exactly "/  /". This test sets blank.logged itself
  // because it does not go through BlankFields.
  if (isBlank(DATA) || DATA == "/  /") {
    Log("Intervencao", "Data base da obra não informado.", cadastro, line(cds));
    blank.logged = true;
  }
  return blank.logged;
}

bool Acompanhamento_MSG(const db::Dataset& cds) {
  BlankFields blank{cds, "Acompanhamento"};
  blank("CPFRESP", "CPF do fiscal não informado.",
        "Informe o código do fiscal no campo Fiscal(1) do Cadastro de Medição da Obras.\rMÓDULO CONTAS - CADASTRO "
        "DE OBRAS / MEDIÇÃO\r " +
            work(cds));
  return blank.logged;
}

bool ResponsabilidadeTecnica_MSG(db::Connection& db, const std::string& IDPESSOA, const std::string& M,
                                 const std::string& A) {
  // Each work with its inspectors, the first of them first: one read
  // instead of a look-up per work.
  const db::Dataset rows = db.query(
      "SELECT A.NUMERO, A.SEQUENCIAL, D.CODIGO AS FISCAL, REPLACE(REPLACE(REPLACE(D.CPF,'.',''),'-',''),'/','') AS "
      "CPFRESP, "
      "REPLACE(REPLACE(REPLACE(D.CREA,'.',''),'-',''),'/','') AS CREA FROM CADOBRA A "
      "INNER JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA "
      "LEFT JOIN CADOBRAFISCAL C ON C.NUMOBRA = A.SEQUENCIAL LEFT JOIN CADFISCAL D ON D.CODIGO = C.NUMFISCAL "
      "WHERE B.CODAUDESP = " +
      IDPESSOA + " AND EXTRACT(MONTH FROM A.DATA) = " + M + " AND EXTRACT(YEAR FROM A.DATA) = " + A +
      " AND SUBSTRING(A.CATEGORIA FROM 1 FOR 2) = '2' "
      "ORDER BY A.SEQUENCIAL, D.CODIGO NULLS LAST");
  bool logged = false;
  // Counts the distinct works seen; the count serves as the line number of their messages,
  // starting at 1.
  int work = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Rows are ordered by SEQUENCIAL, then by inspector code with nulls last, so each work's first
    // row carries an inspector whenever it has one. Later rows of the same work are skipped.
    if (r > 0 && rows.at(r, "SEQUENCIAL").asString() == rows.at(r - 1, "SEQUENCIAL").asString()) continue;
    ++work;
    const std::string resolver =
        "MÓDULO CONTAS - CADASTRO DE OBRAS - FISCAIS \r (OBRA Nº " + rows.at(r, "NUMERO").asString() + ")";
    auto log = [&](std::string_view descricao) {
      Log("ResponsabilidadeTecnica", descricao, resolver, work);
      logged = true;
    };
    // A null FISCAL means the left joins found no inspector; rule 5388 is logged and the CPF and
    // CREA tests are skipped.
    if (rows.at(r, "FISCAL").isNull()) {
      log("REGRA 5388: Para as obras do Tipo de Intervenção = 1 (Construção)\r é obrigatório informar o fiscal da "
          "obra.");
      continue;
    }
    // The query has already removed dots, hyphens and slashes from CPF and CREA before this blank
    // test.
    if (isBlank(rows.at(r, "CPFRESP").asString()))
      log("CPF do Responsável não informado no cadastro de fiscais de Obra.");
    if (isBlank(rows.at(r, "CREA").asString()))
      log("CREA do Responsável não informado no cadastro de fiscais de Obra.");
  }
  return logged;
}

}  // namespace quirana::TMSG
