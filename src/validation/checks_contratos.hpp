// Checks of the contract files: the contract's numbering and regime, its
// parties against the people register, the signer of each addendum and the
// official organ of each publication.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "database/dataset.hpp"
#include "validation/tmsg.hpp"

namespace quirana::TMSG {

// The people register (PR_PESSOAAM rows, as the data module's CdsPessoa
// reads them) by document type and number. Numbers are compared as digits,
// so a register row typed with its dots and hyphens still counts.
class PessoaIndex {
 public:
  explicit PessoaIndex(const db::Dataset& CdsPessoa);
  bool contains(const std::string& TIPODOC, const std::string& DOC) const;

 private:
  std::set<std::pair<std::string, std::string>> documents_;
};

// Record checks: the writer's dataset positioned on the row, with the
// contract's CODIGO; LINHA is its record number.
bool Contrato_MSG(const db::Dataset& cds);
bool ParteContrato_MSG(const db::Dataset& cds, const PessoaIndex& CdsPessoa);
bool AditivoContrato_MSG(const db::Dataset& cds);
bool PublicacaoContrato_MSG(const db::Dataset& cds);
bool PublicacaoAditivoContrato_MSG(const db::Dataset& cds);

}  // namespace quirana::TMSG
