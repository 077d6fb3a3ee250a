#include "generator/entities.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "common/text.hpp"
#include "generator/monthly_run.hpp"

namespace quirana::generator {

EntityList entityList(TDM& dm) {
  EntityList list;
  const db::Dataset empresas = dm.CdsEmpresa();
  for (size_t r = 0; r < empresas.size(); ++r) {
    const std::string name = empresas.at(r, "NOME").asString();
    if (trimBlanks(empresas.at(r, "CODAUDESP").asString()).empty()) {
      list.stop = Message{"Atenção",
                          "A entidade " + name + " não possui código do TCE informado em seu cadastro. \r"
                              " Verifique em Parâmetros, Config. da Entidade!",
                          Icon::Warning};
      break;
    }
    list.items.push_back({fmt::format("{:03}", empresas.at(r, "EMPRESA").asInt()), name,
                          std::string(trimBlanks(empresas.at(r, "TIPO").asString())),
                          std::string(trimBlanks(empresas.at(r, "CODAUDESP").asString())),
                          empresas.at(r, "CGC").asString()});
  }
  return list;
}

std::string executiveCode(const EntityList& list) {
  // As the window fills its list: each entity of type "1" sets it in turn.
  std::string code;
  for (const EntityItem& e : list.items)
    if (e.TIPO == "1") code = e.CODAUDESP;
  return code;
}

std::string registerNumber(std::string_view entidade) {
  const std::string_view digits = trimBlanks(entidade);
  if (digits.empty() || !allDigits(digits)) return {};
  const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  const std::string_view number = digits.substr(first);
  // EMPRESA is an INTEGER.
  if (number.size() > 10 || std::stoll(std::string(number)) > 2147483647) return {};
  return std::string(number);
}

namespace {

// A column of the entity with this register number, trimmed; empty when there is none.
std::string entityColumn(TDM& dm, const std::string& entidade, const char* column) {
  const std::string number = registerNumber(entidade);
  if (number.empty()) return {};
  const db::Dataset empresas = dm.CdsEmpresa();
  const long row = empresas.find({"EMPRESA"}, {number});
  return row < 0 ? std::string() : std::string(trimBlanks(empresas.at(row, column).asString()));
}

}  // namespace

std::string entityType(TDM& dm, const std::string& entidade) { return entityColumn(dm, entidade, "TIPO"); }

std::string entityName(TDM& dm, const std::string& entidade) { return entityColumn(dm, entidade, "NOME"); }

std::string financialYear(TDM& dm) {
  const db::Dataset cliente = dm.CdsCliente();
  return cliente.empty() ? std::string() : std::string(trimBlanks(cliente.at(0, "MEXER").asString()));
}

std::string prepareAutomaticFolder(TDM& dm, const std::string& entidade, const std::string& Mexer, int month) {
  dm.Conexao();  // sets the data folder root
  const std::string root = dm.VarLocalServidor;
  std::error_code ignored;
  std::filesystem::create_directory(utf8Path(root), ignored);
  std::filesystem::create_directory(utf8Path(root + entidade), ignored);
  const std::string folder = automaticFolder(root, entidade, Mexer, month, dm.config().separator());
  std::filesystem::create_directories(utf8Path(folder), ignored);
  return folder;
}

}  // namespace quirana::generator
