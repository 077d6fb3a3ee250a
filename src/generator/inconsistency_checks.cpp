// The checker's table: the modules it offers and the checks each runs, in
// order. A check of a module another part of the system adds goes into its
// module's list here.
#include "generator/inconsistency_check.hpp"

#include "validation/checks_cadastros.hpp"
#include "validation/checks_contabil.hpp"
#include "validation/checks_creditos.hpp"
#include "validation/checks_divida_convenio.hpp"
#include "validation/checks_execucao.hpp"
#include "validation/checks_licitacoes.hpp"
#include "validation/checks_obras.hpp"
#include "validation/checks_orcamento.hpp"
#include "validation/checks_patrimonio.hpp"
#include "validation/checks_ppa.hpp"
#include "validation/checks_tesouraria.hpp"

namespace quirana::generator {
namespace {

using C = CheckContext;

// A check gated by this runs in any of the twelve months and is skipped at the opening of the
// year, when Abertura is set.
bool normalMonth(const C& c) { return !c.Abertura; }
// Only the municipal executive has TIPO "1", and the comparison is exact, so a type with blanks
// around it does not count as the executive.
bool executive(const C& c) { return c.TIPO == "1"; }
// These two predicates split the executive's checks between the opening and the regular months,
// and an entity that is not the executive passes neither.
bool executiveOpening(const C& c) { return executive(c) && c.Abertura; }
bool executiveNormalMonth(const C& c) { return executive(c) && !c.Abertura; }

}  // namespace

// The table is a function-local static, built once on the first call with thread-safe
// initialisation, and every caller gets the same vector. Its string views point at literals and
// stay valid for the whole program. A null applies means the check has no condition. For example,
// at the opening of the year for an executive entity (TIPO "1", Abertura true), Planejamento keeps
// 7 of its 17 checks: FonteReceita, the three executive movement checks and the three executive
// opening checks.
const std::vector<CheckerModule>& checkerModules() {
  // Some conditions are written in place. SaldoAnteriorBem applies from the working year 2014 on,
  // so Mexer "2013" skips it. MovimentoContabilMensal applies only at the opening, the reverse of
  // normalMonth. The LeiAto check and the SaldoAnteriorBem condition read Mexer with std::stoi,
  // which throws when the year does not begin with a number. The run lambdas pass c.wait, which
  // may be null, to the checks that take one.
  static const std::vector<CheckerModule> modules = {
      {"PLA",
       "Planejamento",
       "Módulo Planejamento",
       {
           {"FonteReceita", nullptr, [](C& c) { return TMSG::FonteReceita_MSG(c.db); }},
           // An empty law code is an error of its own.
           {"ProgramacaoFinanceira_MSG271", normalMonth,
            [](C& c) { return TMSG::ProgramacaoFinanceira_MSG271(c.CdsLeiAto).empty(); }},
           {"ConsolidacaoLOA", normalMonth, [](C& c) { return TMSG::ConsolidacaoLOA_MSG(c.db, c.IDPESSOA, c.wait); }},
           {"PrevisaoInicialReceita", normalMonth,
            [](C& c) { return TMSG::PrevisaoInicialReceita_MSG(c.db, c.IDPESSOA, c.wait); }},
           {"PrevisaoAtualizadaReceita", normalMonth,
            [](C& c) { return TMSG::PrevisaoAtualizadaReceita_MSG(c.db, c.IDPESSOA, c.wait); }},
           {"PrevisaoInicialDespesa", normalMonth,
            [](C& c) { return TMSG::PrevisaoInicialDespesa_MSG(c.db, c.IDPESSOA, c.wait); }},
           {"AlteracaoOrcamentaria", normalMonth,
            [](C& c) { return TMSG::AlteracaoOrcamentaria_MSG(c.db, c.IDPESSOA, c.M, c.Mexer, c.wait); }},
           {"ProgramacaoFinanceira", normalMonth,
            [](C& c) { return TMSG::ProgramacaoFinanceira_MSG(c.db, c.IDPESSOA, c.M, c.wait); }},
           {"MovimentoIndicador", executive,
            [](C& c) { return TMSG::MovimentoIndicador_INCONS(c.db, c.IDPESSOA, c.M, c.Mexer); }},
           {"MovimentoPrograma", executive,
            [](C& c) { return TMSG::MovimentoPrograma_MSG(c.db, c.IDPESSOA, c.M, c.Mexer); }},
           {"MovimentoAcao", executive, [](C& c) { return TMSG::MovimentoAcao_MSG(c.db, c.IDPESSOA, c.M, c.Mexer); }},
           {"MovimentoAcaoAno", executiveOpening,
            [](C& c) { return TMSG::MovimentoAcaoAno_INCONS(c.db, c.IDPESSOA, c.M, c.Mexer); }},
           {"MedidaEsperadaObjetivoMilenio", executiveOpening,
            [](C& c) { return TMSG::MedidaEsperadaObjetivoMilenio_MSG5025(c.db); }},
           {"ProgramaXIndicador", executiveOpening,
            [](C& c) { return TMSG::ProgramaXIndicador_MSG_FECHAMENTO(c.db, c.IDPESSOA, c.M, c.Mexer); }},
           {"MetasAnuaisLDO", executiveNormalMonth, [](C& c) { return TMSG::MetasAnuaisLDO_MSG(c.dataFolder); }},
           {"RenunciaReceitaLDO", executiveNormalMonth,
            [](C& c) { return TMSG::RenunciaReceitaLDO_MSG(c.dataFolder); }},
           {"ExpansaoDespesaContinuada", executiveNormalMonth,
            [](C& c) { return TMSG::ExpansaoDespesaContinuada_MSG(c.dataFolder); }},
       }},
      {"CAD",
       "Cadastrais",
       "Módulo Cadastro",
       {
           {"LeiAto", normalMonth, [](C& c) { return TMSG::LeiAto_MSG(c.CdsLeiAto, std::stoi(c.Mexer)); }},
           {"CadastroSecretario", normalMonth, [](C& c) { return TMSG::CadastroSecretario_MSG(c.db); }},
       }},
      {"LIC",
       "Licitação",
       "Módulo Licitação",
       {
           {"VencedorLicitacao", nullptr,
            [](C& c) { return TMSG::VencedorLicitacao_INCON(c.db, c.IDPESSOA, c.M, c.Mexer); }},
       }},
      {"PAT",
       "Patrimônio",
       "Módulo Patrimônio",
       {
           {"SaldoAnteriorBem", [](const C& c) { return std::stoi(c.Mexer) >= 2014; },
            [](C& c) { return TMSG::SaldoAnteriorBem_INCONS(c.db, c.IDPESSOA, c.M); }},
           {"Bem", nullptr, [](C& c) { return TMSG::Bem_MSGDETALHE(c.db); }},
       }},
      {"CON",
       "Contábil",
       "Módulo Contábil",
       {
           {"MovimentoContabilMensal", [](const C& c) { return c.Abertura; },
            [](C& c) { return TMSG::MovimentoContabilMensal_INCONS(c.db, c.IDPESSOA, c.M, c.Mexer); }},
           {"Convenio", normalMonth,
            [](C& c) { return TMSG::Convenio_INCONS(c.db, c.IDPESSOA, c.M, c.Mexer, c.wait); }},
           {"Empenho", normalMonth, [](C& c) { return TMSG::Empenho_MSG(c.db, c.IDPESSOA, c.M, c.Mexer, c.wait); }},
           {"Liquidacao", normalMonth,
            [](C& c) { return TMSG::Liquidacao_MSG(c.db, c.IDPESSOA, c.M, c.Mexer, c.wait); }},
           {"EstornoLiquidacao", normalMonth,
            [](C& c) { return TMSG::EstornoLiquidacao_MSG(c.db, c.IDPESSOA, c.M, c.Mexer, c.wait); }},
           {"Pagamento", normalMonth,
            [](C& c) { return TMSG::Pagamento_MSG(c.db, c.IDPESSOA, c.M, c.Mexer, c.wait); }},
       }},
      {"OBR",
       "Obras",
       "Módulo Obras",
       {
           {"ResponsabilidadeTecnica", nullptr,
            [](C& c) { return TMSG::ResponsabilidadeTecnica_MSG(c.db, c.IDPESSOA, c.M, c.Mexer); }},
       }},
      {"TES",
       "Tesouraria",
       "Módulo Tesouraria",
       {
           {"ContaBancaria", nullptr, [](C& c) { return TMSG::ContaBancaria_MSG(c.db); }},
       }},
  };
  // Callers get a reference to the static table, never a copy, so references and pointers into it
  // stay valid for the whole program.
  return modules;
}

}  // namespace quirana::generator
