#include "registers/pessoa_am.hpp"

namespace quirana::registers {

std::vector<Column> pessoaAMColumns() {
  return {{.name = "TIPODOC", .title = "Tipo Doc. TCE", .kind = FieldKind::Integer},
          {.name = "DOC", .title = "Documento", .key = true},
          {.name = "NOME", .title = "Nome"},
          {.name = "ENDERECO", .title = "Endereço"},
          {.name = "ENVIADO", .title = "Gerado P/ TCE", .flag = true},
          {.name = "EXCLUIDO_SIMAM", .title = "Excluído Do SIM AM", .flag = true},
          {.name = "DTENVIO", .title = "Data Gerado P/ TCE", .kind = FieldKind::Date},
          {.name = "IBGE", .kind = FieldKind::Integer},
          {.name = "UF"},
          {.name = "CEP"},
          {.name = "DTCAD", .kind = FieldKind::Date},
          {.name = "FOLHA_INCORP"}};
}

Filter locPessoaFilter(size_t localizarPor, const std::string& typed) {
  static const std::pair<const char*, Term::Kind> terms[] = {{"DOC", Term::Kind::Prefix},
                                                             {"NOME", Term::Kind::Contains},
                                                             {"ENDERECO", Term::Kind::Contains},
                                                             {"CEP", Term::Kind::Prefix}};
  Filter f;
  if (localizarPor < std::size(terms)) addTerm(f, terms[localizarPor].first, terms[localizarPor].second, typed);
  return f;
}

}  // namespace quirana::registers
