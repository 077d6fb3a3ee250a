// What the generator window lists and shows before a run: the entities with
// their court codes, the year and the automatic target folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/data_module.hpp"
#include "common/user_interface.hpp"

namespace quirana::generator {

struct EntityItem {
  std::string number;  // three digits
  std::string name;
  std::string TIPO;
  std::string CODAUDESP;
  std::string CGC;  // the entity's document as typed
  // "001 - NAME"
  std::string item() const { return number + " - " + name; }
};

struct EntityList {
  std::vector<EntityItem> items;
  // Set when the list stopped at an entity without court code; the entities
  // read before it stay listed.
  std::optional<Message> stop;
};

// "SELECT * FROM TABEMPRESA" in its order, up to the first entity whose
// court code ("CODAUDESP") is blank.
EntityList entityList(TDM& dm);

// Court code of the executive (the entity of type "1") among the entities
// listed; empty when none is.
std::string executiveCode(const EntityList& list);

// The entity number typed ("007") as the register keeps it ("7"); empty when
// the text is not a number the register can hold.
std::string registerNumber(std::string_view entidade);

// "TIPO" of the entity with this number, read from the register each time;
// empty when there is none.
std::string entityType(TDM& dm, const std::string& entidade);

// "NOME" of the entity with this number; empty when there is none.
std::string entityName(TDM& dm, const std::string& entidade);

// "MEXER" of the installation record; empty when there is none.
std::string financialYear(TDM& dm);

// The automatic target folder of the entity and month, created with the data
// folder root and the entity's folder when missing (failures are left to
// the run, which reports them).
std::string prepareAutomaticFolder(TDM& dm, const std::string& entidade, const std::string& Mexer, int month);

}  // namespace quirana::generator
