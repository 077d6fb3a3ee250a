// The register of last numbers PR_SEQGERENCIA, kept by the sequence update
// and by the ledger preparation of the monthly run: per entity, year, month ("00"
// opening, "01" to "12", "13" closing) and kind, the last number given.
#pragma once

#include <cstdint>
#include <string>

#include "database/firebird.hpp"
#include "common/text.hpp"

namespace quirana::sequencing {

// One more than the highest last number of the months before `MES` (row
// "00" included), or 0 when the register holds none. `IDPESSOA`, `ANO` and
// `MES` must be digits.
int64_t RETORNA_SEQ(db::Connection& db, const std::string& IDPESSOA, const std::string& ANO, const std::string& MES,
                    const std::string& TABELA);
int64_t RETORNA_SEQ(db::Transaction& tx, const std::string& IDPESSOA, const std::string& ANO, const std::string& MES,
                    const std::string& TABELA);

// Stores the last number of a month: updates its row, or inserts one.
void SEQ_GERENCIA(db::Connection& db, const std::string& IDPESSOA, const std::string& ANO, int64_t ULTSEQ,
                  const std::string& MES, const std::string& TABELA);
void SEQ_GERENCIA(db::Transaction& tx, const std::string& IDPESSOA, const std::string& ANO, int64_t ULTSEQ,
                  const std::string& MES, const std::string& TABELA);


}  // namespace quirana::sequencing
