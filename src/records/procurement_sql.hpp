// SQL expressions that the procurement files share, written against the
// accounting product's tables with the alias each query gives them.
#pragma once

#include <string>

#include "database/firebird.hpp"
#include "generator/run_state.hpp"

namespace quirana::records {

// The court's modality code (1 convite ... 8 inexigibilidade) from the
// modality text `licit`; null, an empty field, when none matches.
std::string modalityCode(const std::string& licit);

// A document number with its dots, hyphens and slashes removed.
std::string documentDigits(const std::string& column);

// The court's document type of a supplier (DESFOR) row: 3 for a firm, 2 for
// a person.
std::string supplierDocumentType(const std::string& desfor);

// The part of a code before its "/" ("12" of "12/2013"); the whole code
// when it has none, where the bare SUBSTRING would fail the query.
std::string beforeSlash(const std::string& column);

// The contract's number as the court knows it, for the CONTRATOS alias
// `contratos`: a contract of an earlier year by its code before "/" (the
// whole code when it has none), the others by their detailed number.
std::string contractNumber(const std::string& contratos);

// A participant row (PROLICS) taken only from its procurement's last session.
std::string latestSession(const std::string& prolics);

// A daily package's days for a date column, both ends included, bound by
// periodParams.
std::string inDays(const std::string& date);
db::Params periodParams(const generator::RunState& s);
// The run's period for a date column: the month and the year, or a daily
// package's days within the year (bound by periodParams).
std::string inPeriod(const generator::RunState& s, const std::string& date);
// The entity's own rows of a table with an EMPRESA column, in a daily
// package; nothing in a monthly one, whose files hold every entity's.
std::string dailyEntity(const generator::RunState& s, const std::string& alias);

// The procurements a file reads, appended after the writer's own conditions
// for the CADLIC alias `cadlic`: those whose notice falls in the month and
// year, or those marked for the month (LICITACAO_SEL) that meet `extra`; in
// a resend package only the marked ones. AND binds tighter than OR, so
// `extra` repeats what must still hold for the marked procurements.
// `monthIn` compares the month with IN, as one file of the court does.
// A daily package reads the notices of its days instead of the month: its
// query binds periodParams, except in the resend package.
std::string procurementSelection(const generator::RunState& s, const std::string& cadlic,
                                 const std::string& extra = "", bool monthIn = false);

}  // namespace quirana::records
