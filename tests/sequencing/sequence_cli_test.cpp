#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "database/data_module.hpp"
#include "app/demo_installation.hpp"
#include "database/schema.hpp"
#include "sequencing/sequence_lock.hpp"
#include "support/temp_folder.hpp"

namespace quirana::sequencing {
namespace {

struct CliRun {
  int status;
  std::string output;
};

CliRun quirana(const std::string& args, const std::string& input = "") {
  const std::string command = "printf '" + input + "' | " + std::string(QUIRANA_CLI) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  return {WEXITSTATUS(pclose(pipe)), output};
}

// The demo's ledger lines of January to March, and the commands over them.
TEST(SequenceCommands, NumberAndLock) {
  testing::TempFolder folder;
  createDemoInstallation(folder.path(), false);
  const std::string ini = (folder / "QORN.INI").string();
  {
    TDM dm{Configuration(folder.path())};
    dm.Conexao().execute("INSERT INTO CADCLI (MEXER) VALUES (2013)");
    dm.Conexao().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'PREFEITURA', 1, 3101)");
    dm.Conexao().executeScript(schemaFile("demo/qorn2013_sequencias.sql"));
    dm.Conexao().execute("INSERT INTO PR_MOVIMENTODIARIOBANCO (IDPESSOA, ANO, MES, CODIGO) VALUES (3101, 2013, '01', 1)");
    dm.config().setSetting(kReleaseSecretKey, "segredo");
  }
  const std::string args = "sequencias --ini " + ini + " --entidade 001 --tipos ";
  struct Case {
    std::string args;
    int status;
    std::string output;
  } cases[] = {
      {args + "8 --mes 03", 1, "Lançamentos do Diário com código sequencial nulo para o mês 1"},
      {args + "8 --mes 01", 0, "Atualização de Códigos Realizada com Sucesso"},
      {args + "8 --mes 02", 0, "5 evento(s)"},
      {args + "08 --mes 02", 0, "5 evento(s)"},  // as --mes takes 02
      {"sequencias --ini " + ini + " --entidade 99999999999999999999 --tipos 8 --mes 03", 2,
       "Entidade não possui Código do Órgão do TCE cadastrado no sistema"},
      {args + "99 --mes 03", 2, "Tipo de sequência desconhecido: 99"},
      // The deposits' box also numbers their reversals.
      {args + "17 --mes 01", 0, "Estorno de Movimento Depósito Restituível."},
      {args + "8 --mes 13", 2, "O mês de referência deve ser entre 01 e 12."},
      {"trava --ini " + ini, 0, "Trava não Utilizada."},
  };
  for (const Case& c : cases) {
    const CliRun r = quirana(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }

  // A question nobody answers changes nothing, and says so.
  CliRun unanswered = quirana("trava --ini " + ini + " --mes 02");
  EXPECT_EQ(unanswered.status, 2) << unanswered.output;
  EXPECT_NE(unanswered.output.find("A pergunta ficou sem resposta"), std::string::npos) << unanswered.output;
  EXPECT_NE(quirana("trava --ini " + ini).output.find("Trava não Utilizada."), std::string::npos);

  // Locking February: confirmed on the terminal, then February is refused.
  CliRun r = quirana("trava --ini " + ini + " --mes 02", "S\\n");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Travado até: 02 - Fevereiro"), std::string::npos) << r.output;
  r = quirana(args + "8 --mes 02");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("Mês já fechado ou enviado ao TCE!!!"), std::string::npos) << r.output;
  EXPECT_EQ(quirana(args + "8 --mes 03").status, 0);

  // Moving it back needs the day's key; support derives it from the secret.
  r = quirana("trava --ini " + ini + " --nenhuma", "12345678\\n");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Chave Inválida!!!"), std::string::npos) << r.output;
  const CliRun key = quirana("chave-trava --desafio 4711 --data 15/04/2013", "segredo\\n");
  EXPECT_EQ(key.status, 0);
  EXPECT_EQ(key.output, releaseKey("segredo", 4711, Date{2013, 4, 15}) + "\n");
}

// The register of last numbers shown and corrected from the command line.
TEST(SequenceCommands, Register) {
  testing::TempFolder folder;
  createDemoInstallation(folder.path(), false);
  const std::string ini = (folder / "QORN.INI").string();
  // The embedded engine lets one process open the database at a time.
  const auto withDb = [&](const auto& work) {
    TDM dm{Configuration(folder.path())};
    return work(dm.Conexao());
  };
  withDb([](db::Connection& db) {
    db.execute("INSERT INTO CADCLI (MEXER, CGC) VALUES (2013, '76.123.456/0001-00')");
    db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC) VALUES (1, 'PREFEITURA', 1, 3101, "
               "'76123456000100')");
    db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (2, 'CAMARA', 2, 3102)");
    db.execute("INSERT INTO PR_PAGAMENTOS (CODIGO, ANO, MES, IDPESSOA) VALUES (33, 2013, '02', 3101)");
    return 0;
  });
  const auto stored = [&](const char* mes) {
    return withDb([mes](db::Connection& db) {
      return db.scalar("SELECT ULTSEQ FROM PR_SEQGERENCIA WHERE IDPESSOA = 3101 AND ANO = '2013' AND MES = ? "
                       "AND TABELA = 'PAGAMENTO'",
                       {mes})
          .asInt();
    });
  };
  const std::string args = "registro --ini " + ini + " --entidade ";

  CliRun r = quirana(args + "001");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Entidade 001 - PREFEITURA  IdPessoa 3101  Exercício 2013\nTrava não Utilizada.\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("\nPAGAMENTO\n  Último Seq.  Mês Ref.  Ano\n            0  00        2013\n"
                          "            0  01        2013\n           33  02        2013\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(quirana(args + "2").output.find("\nINTERVENCAO\n  (sem registro)\n"), std::string::npos);

  r = quirana(args + "001 --definir pagamento=3:120");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Salvo com sucesso!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("          120  03        2013\n"), std::string::npos) << r.output;
  EXPECT_EQ(stored("03"), 120);

  // Locked through March: a stored number stays, a zero one may be set.
  withDb([](db::Connection& db) { return db.execute("UPDATE CADCLI SET TRAVADIARIO = '2013-03-31'"); });
  r = quirana(args + "001 --definir PAGAMENTO=03:7");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Mês já fechado ou enviado ao TCE!!!"), std::string::npos) << r.output;
  EXPECT_EQ(stored("03"), 120);
  EXPECT_EQ(quirana(args + "001 --definir PAGAMENTO=01:9").status, 0);
  EXPECT_EQ(stored("01"), 9);

  for (const char* bad : {" --definir XPTO=03:1", " --definir PAGAMENTO=13:1", " --definir \"PAGAMENTO=03:1 OR 1=1\"",
                          " --definir PAGAMENTO"}) {
    r = quirana(args + "001" + bad);
    EXPECT_EQ(r.status, 2) << bad << "\n" << r.output;
    EXPECT_NE(r.output.find("Use --definir TABELA=MM:N"), std::string::npos) << r.output;
  }
  r = quirana(args + "009");
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("Entidade 009 não encontrada"), std::string::npos) << r.output;
  EXPECT_EQ(stored("03"), 120);
}

}  // namespace
}  // namespace quirana::sequencing
