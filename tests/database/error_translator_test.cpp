/*
 * Tests Tratar_Erro, which turns a database error text into the message boxes to show. The error
 * text is checked against a table of rows, and each row that matches adds a message in table
 * order. When no row matches, a generic message is shown with the raw text. The deadlock row also
 * marks the application for ending. The maintenance-lock rows call the supplied reader to learn
 * who locked the database. The parameterized cases fix the exact text each row produces; the last
 * test checks that TranslatedError::show passes each message to the interface in order.
 */
#include "database/error_translator.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quirana {
namespace {

// Expected prefixes: each translated message is one of these followed by an excerpt of, or the
// whole, original text.
const std::string kFk =
    "Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando alterar ou excluir...\r"
    "A Operação será cancelada.\r\r Erro de chave estrangeira:";
const std::string kPk =
    "Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será cancelada.\r";
const std::string kAnulado =
    "Atenção!!! \r\rErro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir uma "
    "anulação! \rA Operação será cancelada.\r\r Checagem:";
const std::string kColumn =
    "Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...\rEfetuar Atualização do TABDEF...\r\r"
    "Pode ser Necessário Atualizar o Banco do Exercicio Anterior\r\rErro Campo Não Encontrado:";
const std::string kRequired = "Atenção!!! \r\rCampo de Preencimento Obrigatório!!!\r\rFavor Informar um Valor";
const std::string kDeadlock =
    "Ocorreram Problemas e o sistema será finalizado!\r\rTente novamente! Se persistir o problema entre em "
    "contato com seu representante ou suporte técnico, informando o problema abaixo.\r\rDescrição do problema: \r";
// The fallback prefix goes directly in front of the untouched original text.
const std::string kGeneric = "Ocorreram Problemas...\r";

// Most rows produce this "Erro" caption with the error icon. The deadlock row instead uses
// "Atenção" with the warning icon.
Message error(const std::string& text) { return {"Erro", text, Icon::Error}; }

MaintenanceLockReader lockedBy(std::string flag) {
  // Returns a fixed lock for user MARIA whose first field is the given flag.
  return [flag] { return MaintenanceLock{flag, "MARIA", "Fechamento do mês"}; };
}
// Tratar_Erro turns a failing reader into the generic message. So if a case reads the lock when it
// should not, the expected messages no longer match.
const MaintenanceLockReader kNoLockExpected = [] () -> MaintenanceLock {
  throw std::logic_error("the lock must not be read");
};

struct Case {
  const char* name;
  std::string msg;
  MaintenanceLockReader reader;
  std::vector<Message> expected;
  // Only the deadlock cases expect the application to end.
  bool endApplication = false;
};

// Lets gtest print a failing parameter by its case name rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TratarErroTest : public testing::TestWithParam<Case> {};

TEST_P(TratarErroTest, ShowsTheMessagesOfEveryMatchingRowInTableOrder) {
  const Case& c = GetParam();
  const TranslatedError result = Tratar_Erro(c.msg, c.reader);
  EXPECT_EQ(result.messages, c.expected);
  EXPECT_EQ(result.endApplication, c.endApplication);
}

const std::string kFkText =
    "violation of FOREIGN KEY constraint \"FK_DESPES_1\" on table \"DESPES\"\rForeign key reference target does "
    "not exist";
const std::string kPkText =
    "violation of PRIMARY or UNIQUE KEY constraint \"PK_CADCLI\" on table \"CADCLI\"\rattempt to store "
    "duplicate value (visible to active transactions) in unique index \"PK_CADCLI\"";
// The whole primary key text is expected upper-cased in the message, not cut to an excerpt.
const std::string kPkTextUpper =
    "VIOLATION OF PRIMARY OR UNIQUE KEY CONSTRAINT \"PK_CADCLI\" ON TABLE \"CADCLI\"\rATTEMPT TO STORE "
    "DUPLICATE VALUE (VISIBLE TO ACTIVE TRANSACTIONS) IN UNIQUE INDEX \"PK_CADCLI\"";
const std::string kLockText = "Operação não permitida, banco de dados bloqueado!";
// The lock message adds the user and the user's message from the reader, then the original text
// after "Erro:".
const std::string kLockMessage =
    "Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para manutenção!\r\rA Operação será "
    "cancelada.\r\rUsuário responsável pelo bloqueio: MARIA\rMensagem do usuário: Fechamento do mês\r\rErro:" +
    kLockText;

// Traced examples: the foreign key excerpt starts after the constraint's opening quote and keeps
// the closing quote, giving "\rFK_DESPES_1\"". An excerpt without a closing quote runs to the end
// of the text. Upper-casing changes ASCII letters only, so "ÍNDICE_é" stays as it is. The lock
// flag must be exactly "S". A reader that throws anything, or no reader at all, adds the generic
// message even after another row matched. "Falha catastrófica" also consults the lock.
INSTANTIATE_TEST_SUITE_P(
    Rows, TratarErroTest,
    testing::Values(
        Case{"ForeignKeyShowsTheConstraintUpToItsClosingQuote", kFkText, kNoLockExpected,
             {error(kFk + "\rFK_DESPES_1\"")}},
        Case{"ForeignKeyExcerptKeepsTheReceivedCase", "violation of foreign key constraint \"fk_x\" on table",
             kNoLockExpected, {error(kFk + "\rfk_x\"")}},
        Case{"ExcerptWithoutQuoteRunsToTheEnd", "exception 7\rVALOR_MENOR_ANULADO valor 10,00 < 12,00",
             kNoLockExpected, {error(kAnulado + "\rVALOR_MENOR_ANULADO valor 10,00 < 12,00")}},
        Case{"PrimaryKeyAndUniqueIndexShareOneRow", kPkText, kNoLockExpected, {error(kPk + kPkTextUpper)}},
        Case{"UpperCasingLeavesAccentedLettersAlone", "unique index \"ÍNDICE_é\"", kNoLockExpected,
             {error(kPk + "UNIQUE INDEX \"ÍNDICE_é\"")}},
        Case{"RequiredField", "Field HISTO must have a value", kNoLockExpected, {error(kRequired)}},
        Case{"UnknownColumn", "Dynamic SQL Error\rColumn unknown\rA.bloqx", kNoLockExpected,
             {error(kColumn + "DYNAMIC SQL ERROR\rCOLUMN UNKNOWN\rA.BLOQX")}},
        Case{"DeadlockInAnyCaseEndsTheApplication",
             "lock conflict on no wait transaction\rDeadLock\rupdate conflicts with concurrent update",
             kNoLockExpected,
             {{"Atenção",
               kDeadlock + "lock conflict on no wait transaction\rDeadLock\rupdate conflicts with concurrent update",
               Icon::Warning}},
             true},
        Case{"SeveralRowsShowSeveralBoxesAndNoFallback", "deadlock; " + kFkText, kNoLockExpected,
             {{"Atenção", kDeadlock + "deadlock; " + kFkText, Icon::Warning}, error(kFk + "\rFK_DESPES_1\"")},
             true},
        Case{"MaintenanceLockedShowsWhoAndWhy", kLockText, lockedBy("S"), {error(kLockMessage)}},
        Case{"MaintenanceNotLockedShowsTheTextAlone", kLockText, lockedBy("N"), {error(kLockText)}},
        Case{"LockFlagIsComparedExactly", kLockText, lockedBy("s"), {error(kLockText)}},
        Case{"CatastrophicFailureReadsTheLockToo", "Falha catastrófica", lockedBy(""),
             {error("Falha catastrófica")}},
        Case{"LockReaderFailureGivesTheGenericMessage", kLockText,
             [] () -> MaintenanceLock { throw std::runtime_error("unavailable database"); },
             {error(kGeneric + kLockText)}},
        Case{"LockReaderThrowingANonStandardValue", kLockText, [] () -> MaintenanceLock { throw 42; },
             {error(kGeneric + kLockText)}},
        Case{"NoLockReaderAtAll", kLockText, MaintenanceLockReader{}, {error(kGeneric + kLockText)}},
        Case{"LockFailureAfterAnotherRowStillAddsTheGenericMessage", kFkText + " " + kLockText,
             [] () -> MaintenanceLock { throw std::runtime_error("x"); },
             {error(kFk + "\rFK_DESPES_1\""), error(kGeneric + kFkText + " " + kLockText)}},
        // Upper-case accented letters are not what the row looks for.
        Case{"AccentedCapitalsAreNotTheMaintenanceFragment", "OPERAÇÃO NÃO PERMITIDA, BANCO DE DADOS BLOQUEADO!",
             kNoLockExpected, {error(kGeneric + "OPERAÇÃO NÃO PERMITIDA, BANCO DE DADOS BLOQUEADO!")}},
        Case{"AnythingElseFallsBack", "I/O error during \"open\" operation", kNoLockExpected,
             {error(kGeneric + "I/O error during \"open\" operation")}},
        Case{"EmptyTextFallsBack", "", kNoLockExpected, {error(kGeneric)}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TratarErro, ShowTellsTheUserInterfaceEveryMessageInOrder) {
  RecordingUserInterface ui;
  // This text matches both the deadlock row and the key row, so two messages are produced in table
  // order.
  const TranslatedError result = Tratar_Erro("deadlock " + kPkText, kNoLockExpected);
  // show is expected to return true here and to pass both messages to the interface in that order.
  EXPECT_TRUE(result.show(ui));
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].caption, "Atenção");
  EXPECT_EQ(ui.shown[1].caption, "Erro");
}

}  // namespace
}  // namespace quirana
