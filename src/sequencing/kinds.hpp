// The numbering kinds other than the ledger, one factory per kind, and the
// small pieces of SQL their selections share.
#pragma once

#include <string>

#include "sequencing/sequence_kinds.hpp"

namespace quirana::sequencing {

// Budget execution: settlements, commitments, payments, funded debt.
SequenceKind quantitativeSettlementKind();          // 1
SequenceKind quantitativeSettlementReversalKind();  // 2
SequenceKind commitmentReversalKind();              // 3
SequenceKind settlementKind();                      // 4
SequenceKind settlementReversalKind();              // 5
SequenceKind paymentKind();                         // 14
SequenceKind paymentReversalKind();                 // 15
SequenceKind fundedDebtPaymentKind();               // 24
SequenceKind fundedDebtPaymentReversalKind();       // 25

// Multi-year plan movements.
SequenceKind actionMovementKind();      // 6
SequenceKind indicatorMovementKind();   // 7
SequenceKind uncorrelatedActionKind();  // 13
SequenceKind programmeMovementKind();   // 26

// Treasury: cash and bank movements and what hangs on them.
SequenceKind cashMovementKind();           // 9
SequenceKind bankMovementKind();           // 10
SequenceKind bankMovementReversalKind();   // 11
SequenceKind cashMovementReversalKind();   // 12
SequenceKind realisableMovementKind();     // 16
SequenceKind depositKind();                // 17
SequenceKind depositReversalKind();        // 17b
SequenceKind financialTransferKind();      // 18
SequenceKind taxCollectionKind();          // 28
SequenceKind taxCollectionReversalKind();  // 29

// Agreements, works, assets, authorisers and fleet.
SequenceKind agreementAddendumKind();        // 19
SequenceKind worksKind();                    // 20
SequenceKind assetMovementKind();            // 21
SequenceKind assetCommitmentReversalKind();  // 22
SequenceKind expenseAuthoriserKind();        // 23
SequenceKind fuelConsumptionKind();          // 27

namespace kindsql {

inline Sql operator+(Sql a, const Sql& b) {
  a.text += b.text;
  a.params.insert(a.params.end(), b.params.begin(), b.params.end());
  return a;
}
inline Sql operator+(Sql a, const std::string& text) {
  a.text += text;
  return a;
}
inline Sql text(std::string t, db::Params p = {}) { return {std::move(t), std::move(p)}; }

// A document number without its punctuation.
inline std::string digits(const std::string& column) {
  return "REPLACE(REPLACE(REPLACE(" + column + ", '.', ''), '-', ''), '/', '')";
}

// A court account of a realisable asset: allocation `alloc`, its chart row
// `chart`.
inline std::string realisable(const std::string& alloc, const std::string& chart) {
  return "(" + alloc + ".BALCO_TCE LIKE '1%' AND SUBSTRING(" + alloc +
         ".BALCO_TCE FROM 1 FOR 3) NOT IN ('111', '114') AND " + chart + ".IDENTIFICADOR_SUP_FINAN = 'F')";
}

// Commitments that are paid: ordinary ones and extra-budgetary payables; for
// settlements only payables not yet processed.
inline std::string payable(const std::string& a) {
  return "(" + a + ".EXTRA = 'N' OR (" + a + ".EXTRA = 'S' AND " + a + ".BALCO LIKE '3211%'))";
}
inline std::string payableSettlement(const std::string& a) {
  return "(" + a + ".EXTRA = 'N' OR (" + a + ".EXTRA = 'S' AND " + a + ".BALCO LIKE '3211%' AND " + a +
         ".RPROC = 'N'))";
}

// A shape-A target over one selection: `body(run, op)` gives the FROM and
// WHERE of the events with the month condition `op` ("=" the month, "<" the
// earlier months); `dateColumn` dates them, `numberColumn` holds the number;
// the events are `select` + body + `tail` (grouping and order).
InPlace inPlace(std::string preconditionText, std::function<Sql(const RunContext&, const char*)> body,
                std::string dateColumn, std::string numberColumn, std::string select, std::string tail,
                size_t keyColumns, std::string update);

// Rows of the month exist in a system table (a kind already numbered).
Precondition monthHasRows(std::string table, std::string message, bool stopsRun);

}  // namespace kindsql
}  // namespace quirana::sequencing
