#include "validation/tmsg.hpp"

#include <stdexcept>
#include <string>

namespace quirana {

namespace {
ErrorLog* target_ = nullptr;
}  // namespace

TMSG::LogTarget::LogTarget(ErrorLog& log) : previous_(target_) { target_ = &log; }

TMSG::LogTarget::~LogTarget() { target_ = previous_; }

void TMSG::Log(std::string_view Arquivo, std::string_view Descricao, std::string_view Resolver, int Linha) {
  if (!target_) throw std::logic_error("TMSG::Log called outside a module run");
  target_->Log(Arquivo, Descricao, Resolver, Linha);
}

bool TMSG::SequenciaNaoAtualizada(std::string_view Arquivo, std::string_view option, int Linha) {
  Log(Arquivo, "Atualização de código sequencial para o arquivo não foi realizado.",
      "Execute o procedimento de atualização de sequência de códigos.\rMÓDULO TCE PR - ATU. SEQUÊNCIAS - " +
          std::string(option),
      Linha);
  return true;
}

}  // namespace quirana
