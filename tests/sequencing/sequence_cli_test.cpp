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

}  // namespace
}  // namespace quirana::sequencing
