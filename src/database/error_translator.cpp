/*
 * Maps a database error text to the messages the user sees by searching its upper-cased form for
 * known fragments. Each fragment that matches adds its own message, so one text can give several,
 * in the order of the checks. A deadlock also sets endApplication. The maintenance-lock fragments
 * call the given reader. A reader that throws, or a text that matched nothing, gets the generic
 * message added at the end.
 */
#include "database/error_translator.hpp"

#include <string_view>

#include "common/text.hpp"

namespace quirana {
namespace {

constexpr std::string_view kAttention = "Atenção!!! \r\r";
constexpr std::string_view kCancelled = "A Operação será cancelada.";

// From the fragment up to and including the next double quote, so that a
// quoted constraint name is shown whole.
std::string excerpt(const std::string& msg, size_t pos) {
  const size_t quote = msg.find('"', pos);
  // With no closing quote, the rest of the text is taken.
  const size_t count = quote == std::string::npos ? std::string::npos : quote - pos + 1;
  return "\r" + msg.substr(pos, count);
}

Message error(std::string text) { return Message{"Erro", std::move(text), Icon::Error}; }

}  // namespace

bool TranslatedError::show(UserInterface& ui) const {
  for (const Message& message : messages) ui.show(message);
  return !messages.empty();
}

TranslatedError Tratar_Erro(const std::string& Msg, const MaintenanceLockReader& readLock) {
  TranslatedError result;
  auto& out = result.messages;
  // Accented letters keep their case, so the maintenance fragments below
  // carry lower-case accented letters.
  const std::string upper = asciiUpper(Msg);
  const auto found = [&](std::string_view fragment) { return upper.find(fragment); };
  bool lockStepFailed = false;

  // A deadlock does not stop the checks below; its message comes first, and endApplication asks
  // the caller to end the program.
  if (found("DEADLOCK") != std::string::npos) {
    out.push_back({"Atenção",
                   "Ocorreram Problemas e o sistema será finalizado!\r\rTente novamente! Se persistir o "
                   "problema entre em contato com seu representante ou suporte técnico, informando o "
                   "problema abaixo.\r\rDescrição do problema: \r" +
                       Msg,
                   Icon::Warning});
    result.endApplication = true;
  }
  if (const size_t pos = found("VALOR_MENOR_ANULADO"); pos != std::string::npos) {
    out.push_back(error(std::string(kAttention) +
                        "Erro de checagem! Com essa alteração o valor poderá ficar negativo devido já "
                        "existir uma anulação! \r" +
                        std::string(kCancelled) + "\r\r Checagem:" + excerpt(Msg, pos)));
  }
  if (const size_t pos = found("FK_"); pos != std::string::npos) {
    out.push_back(error(std::string(kAttention) +
                        "Existem Registros que dependem do Registro que você está tentando alterar ou "
                        "excluir...\r" +
                        std::string(kCancelled) + "\r\r Erro de chave estrangeira:" + excerpt(Msg, pos)));
  }
  // This message carries the upper-cased text rather than Msg.
  if (found("UNIQUE INDEX") != std::string::npos || found("PK_") != std::string::npos) {
    out.push_back(error(std::string(kAttention) + "Violação de Chave Primária! Registro já Existe...\r\r" +
                        std::string(kCancelled) + "\r" + upper));
  }
  if (found("MUST HAVE A VALUE") != std::string::npos) {
    out.push_back(error(std::string(kAttention) + "Campo de Preencimento Obrigatório!!!\r\rFavor Informar um Valor"));
  }
  if (found("COLUMN UNKNOWN") != std::string::npos) {
    out.push_back(error(std::string(kAttention) +
                        "Campo não encontrado na Tabela do Banco de Dados...\rEfetuar Atualização do "
                        "TABDEF...\r\rPode ser Necessário Atualizar o Banco do Exercicio Anterior\r\rErro "
                        "Campo Não Encontrado:" +
                        upper));
  }
  // Either fragment calls the reader once. A lock flag of "S" gives the maintenance message with
  // who locked and why; any other flag shows Msg as it came.
  if (found("OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!") != std::string::npos ||
      found("FALHA CATASTRóFICA") != std::string::npos) {
    try {
      const MaintenanceLock lock = readLock();
      if (lock.BLOQBANCO == "S") {
        out.push_back(error(std::string(kAttention) +
                            "Operação não permitida, banco de dados bloqueado para manutenção!\r\r" +
                            std::string(kCancelled) + "\r\rUsuário responsável pelo bloqueio: " + lock.BLOQNOME +
                            "\rMensagem do usuário: " + lock.BLOQMSG + "\r\rErro:" + Msg));
      } else {
        out.push_back(error(Msg));
      }
    } catch (...) {
      lockStepFailed = true;
    }
  }
  // Ensures at least one message, which show() relies on to answer true.
  if (out.empty() || lockStepFailed) out.push_back(error("Ocorreram Problemas...\r" + Msg));
  return result;
}

}  // namespace quirana
