// The sequence manager: the register of last numbers PR_SEQGERENCIA as
// support sees and corrects it, per entity, kind and month of the open year.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/user_interface.hpp"
#include "database/data_module.hpp"

namespace quirana::sequencing {

// The register kinds the manager keeps, in the order of its kind list.
const std::vector<std::string>& managedKinds();

// A line of the entity grid.
struct ManagedEntity {
  std::string Empresa;   // "001"
  std::string IdPessoa;  // court code
  std::string NomeEnt;
  std::string CGC;  // without ".", "-" and "/"
  std::string TipoEnt;
};

struct RegisterRow {
  std::string IDPESSOA;
  std::string ANO;
  std::string TABELA;
  std::string MES;  // "00" opening, "01".."12"
  int64_t ULTSEQ = 0;
};

// Fills one kind for an entity and year: the thirteen rows "00" to "12"
// exist afterwards, and rows at 0 take the highest number the kind's target
// holds for their month (only months up to the lock month when the lock is
// set). With `creation`, a kind that already has twelve rows or more is
// left alone. Runs inside `tx`.
void fillRegisterKind(db::Transaction& tx, const std::string& IDPESSOA, const std::string& ANO,
                      const std::string& TABELA, bool creation, std::optional<int> lockMonth);

class SequenceManager {
 public:
  // What creating the window does: the year, the lock line, the entity grid
  // (its stop message shown), the installation's entity selected, the first
  // kind selected, and every kind filled for that entity in creation mode.
  SequenceManager(TDM& dm, UserInterface& ui);

  const std::string& MEXER() const { return MEXER_; }
  const std::string& lockLine() const { return lockLine_; }
  const std::vector<ManagedEntity>& entities() const { return entities_; }

  // Filter: the current entity's court code and the selected kind.
  const std::string& IDPESSOA() const { return IDPESSOA_; }
  const std::string& TABELA() const { return TABELA_; }
  void selectEntity(const std::string& IDPESSOA) { IDPESSOA_ = IDPESSOA; }
  void selectKind(const std::string& TABELA) { TABELA_ = TABELA; }

  // The grid: rows of the current entity and kind by month, unsaved edits
  // included.
  std::vector<RegisterRow> rows() const;
  bool hasPendingEdits() const { return !edits_.empty(); }

  // "Último Seq." typed for a row (year, month) of the grid. A changed non-zero stored
  // value asks the sequence lock first; a locked month shows the lock's
  // message and the row keeps its old value. Answers whether the edit was
  // taken. A month missing from the grid throws std::invalid_argument.
  bool edit(const std::string& ANO, const std::string& MES, int64_t ULTSEQ);

  // "&Confirmar": the pending edits in one transaction; "Salvo com
  // sucesso!" and a reload, or "Erro ao Gravar o Registro!" with every edit
  // undone in the database and kept in the grid. Answers whether it saved.
  bool confirm();
  // "Cancela&r": drops the edits and reloads.
  void cancel();
  // "&Atualizar Dados": reloads and fills the selected kind for the current
  // entity, then reloads again. Answers whether it saved.
  bool refresh();

 private:
  using Key = std::tuple<std::string, std::string, std::string, std::string>;  // IDPESSOA, ANO, TABELA, MES

  void load();
  bool fill(const std::vector<std::string>& kinds, bool creation);

  TDM& dm_;
  UserInterface& ui_;
  std::string MEXER_;
  std::string lockLine_;
  std::vector<ManagedEntity> entities_;
  std::string IDPESSOA_;
  std::string TABELA_;
  std::map<Key, RegisterRow> register_;
  std::map<Key, int64_t> edits_;
};

}  // namespace quirana::sequencing
