#include "database/sequence_register.hpp"

#include <stdexcept>

namespace quirana::sequencing {
namespace {

void requireDigits(const std::string& value, const char* what) {
  if (!allDigits(value)) throw std::invalid_argument(std::string("Valor inválido para ") + what + ": \"" + value + "\"");
}

// The month is compared as a number, as the register's callers always did:
// for January the opening row "00" counts as an earlier month.
template <typename Session>
int64_t retornaSeq(Session& s, const std::string& IDPESSOA, const std::string& ANO, const std::string& MES,
                   const std::string& TABELA) {
  requireDigits(IDPESSOA, "a entidade");
  requireDigits(ANO, "o exercício");
  requireDigits(MES, "o mês");
  const db::Value max = s.scalar(
      "SELECT MAX(A.ULTSEQ) AS ULTSEQ FROM PR_SEQGERENCIA A WHERE A.IDPESSOA = ? AND CAST(A.MES AS INTEGER) < ? "
      "AND A.ANO = ? AND A.TABELA = ?",
      {db::Value(static_cast<int64_t>(std::stoll(IDPESSOA))), db::Value(std::stoi(MES)), db::Value(ANO), db::Value(TABELA)});
  const int64_t value = max.isNull() ? 0 : max.asInt();
  return value > 0 ? value + 1 : 0;
}

template <typename Session>
void seqGerencia(Session& s, const std::string& IDPESSOA, const std::string& ANO, int64_t ULTSEQ,
                 const std::string& MES, const std::string& TABELA) {
  requireDigits(IDPESSOA, "a entidade");
  requireDigits(ANO, "o exercício");
  requireDigits(MES, "o mês");
  const db::Params key = {db::Value(static_cast<int64_t>(std::stoll(IDPESSOA))), db::Value(ANO), db::Value(MES), db::Value(TABELA)};
  db::Params update = {db::Value(ULTSEQ)};
  update.insert(update.end(), key.begin(), key.end());
  const int64_t changed =
      s.execute("UPDATE PR_SEQGERENCIA SET ULTSEQ = ? WHERE IDPESSOA = ? AND ANO = ? AND MES = ? AND TABELA = ?",
                update);
  if (changed == 0) {
    db::Params insert = key;
    insert.push_back(db::Value(ULTSEQ));
    s.execute("INSERT INTO PR_SEQGERENCIA (IDPESSOA, ANO, MES, TABELA, ULTSEQ) VALUES (?, ?, ?, ?, ?)", insert);
  }
}

}  // namespace

int64_t RETORNA_SEQ(db::Connection& db, const std::string& IDPESSOA, const std::string& ANO, const std::string& MES,
                    const std::string& TABELA) {
  return retornaSeq(db, IDPESSOA, ANO, MES, TABELA);
}
int64_t RETORNA_SEQ(db::Transaction& tx, const std::string& IDPESSOA, const std::string& ANO, const std::string& MES,
                    const std::string& TABELA) {
  return retornaSeq(tx, IDPESSOA, ANO, MES, TABELA);
}
void SEQ_GERENCIA(db::Connection& db, const std::string& IDPESSOA, const std::string& ANO, int64_t ULTSEQ,
                  const std::string& MES, const std::string& TABELA) {
  seqGerencia(db, IDPESSOA, ANO, ULTSEQ, MES, TABELA);
}
void SEQ_GERENCIA(db::Transaction& tx, const std::string& IDPESSOA, const std::string& ANO, int64_t ULTSEQ,
                  const std::string& MES, const std::string& TABELA) {
  seqGerencia(tx, IDPESSOA, ANO, ULTSEQ, MES, TABELA);
}

}  // namespace quirana::sequencing
