// The check state of the selection tree and its presets.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quirana::generator {

class Selection {
 public:
  // Every node starts checked.
  Selection();

  // "Todos": every node checked or unchecked; then, for an entity of type
  // "2", the files the chamber does not send are unchecked.
  void applyTodos(bool checked, const std::string& entityType);
  // "Abertura de Exercício": everything unchecked, then the opening files
  // of the entity's type checked when the box is.
  void applyAbertura(bool checked, const std::string& entityType);
  // "Encerramento de Exercício": everything unchecked, then the closing files.
  void applyEncerramento(bool checked);
  // Package type "REENVIO DE LICITAÇÃO": only the procurement files.
  void applyReenvio();
  // Replaces the selection with exactly these files; answers the names that
  // are no file of the tree (nothing changes then).
  std::vector<std::string> only(const std::vector<std::string>& files);

  void set(const std::string& file, bool checked);
  bool checked(const std::string& file) const;
  // The selection table: file name -> "Gerar".
  const std::map<std::string, bool>& table() const { return checked_; }

 private:
  void setAll(bool checked);
  void setEach(const std::vector<std::string>& files, bool checked);

  std::map<std::string, bool> checked_;
};

}  // namespace quirana::generator
