// The maintenance-window frame's engine: browse and edit states, confirm and
// cancel in one transaction, deletion, and the messages each window sets.
// Saving never fails silently: a refused change is rolled back, reported and
// kept pending with the values typed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/user_interface.hpp"
#include "database/data_module.hpp"
#include "registers/record_set.hpp"

namespace quirana::registers {

// The texts a window shows; the captions differ from window to window.
struct Messages {
  std::optional<Message> saved;  // after the commit; none for windows that stay quiet
  Message saveFailed{"Erro", "Erro ao Gravar o Registro!", Icon::Error};
  Message deleteQuestion{"Exclusão", "Confirma a Exclusão do Registro Selecionado?", Icon::Question};
  std::optional<Message> deleted{Message{"Atenção", "Registro Excluído com Sucesso", Icon::Information}};
  Message deleteFailed{"Erro", "Erro ao Excluir o Registro!", Icon::Error};
};

// Asked before "Marcar/Desmarcar Todos (Enviato TCE)" changes the sent marks.
inline const Message kMarkAllQuestion{
    "IMPORTANTE",
    "Você está prestes a modificar a condição de envio dos registros para o SIM AM\rDeseja realmente executar o "
    "procedimento?",
    Icon::Question};

enum class RuleMode { AllRules, FirstRule };
enum class AfterSave {
  Reload,  // back to browse with the rows read again
  Stay     // the rows stay as saved (grids always in edit)
};

struct Settings {
  // Reads the rows; called on opening and after every save and cancel.
  std::function<void(RecordSet&, db::Connection&)> read;
  // The failing rules of the row being confirmed, in order.
  std::function<std::vector<Message>(const RecordSet&, size_t row, bool isNew)> rules;
  RuleMode ruleMode = RuleMode::AllRules;
  // Values of a new row.
  std::function<void(RecordSet&, size_t row)> newRow;
  // A reason to refuse deleting the row, if any.
  std::function<std::optional<Message>(const RecordSet&, size_t row)> deleteGuard;
  Messages messages;
  AfterSave afterSave = AfterSave::Reload;
};

class Maintenance {
 public:
  enum class State { Browse, Edit };

  Maintenance(TDM& dm, UserInterface& ui, RecordSet& rows, Settings settings);

  RecordSet& rows() { return rows_; }
  State state() const { return state_; }
  // The row being inserted or altered, in edit.
  std::optional<size_t> editing() const { return editing_; }

  // Reads the rows and enters browse. A database error is shown.
  void open();
  // Appends a row and enters edit; answers its place.
  size_t insert();
  // Enters edit on a row; false with no row.
  bool alter(std::optional<size_t> row);
  // Checks the row being edited (if any), writes every pending change in one
  // transaction and commits. A failed rule keeps the edit; a refused change
  // rolls back, is reported and stays pending. Answers whether it saved.
  bool confirm();
  // Drops every pending change (the rows are read again) and enters browse.
  void cancel();
  // The guard, the question, then the deletion in a transaction of its own.
  bool remove(std::optional<size_t> row);

  // Shows a database error through the error translator.
  void report(const std::string& databaseText);

 private:
  bool reload();

  TDM& dm_;
  UserInterface& ui_;
  RecordSet& rows_;
  Settings settings_;
  State state_ = State::Browse;
  std::optional<size_t> editing_;
};

}  // namespace quirana::registers
