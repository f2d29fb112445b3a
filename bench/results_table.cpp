// The results table: rows added as figures are measured, printed at the end.
#include "results_table.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace bench {
namespace {

// Gathers rows in the order the calls arrive and prints them as one Markdown table, with a single
// pass or fail for the whole run. A comparison is usable only when both its numbers are finite and
// above zero, so the division never meets a zero reference; otherwise it becomes a failed row
// rather than vanishing. Measured and failed figures are also echoed to stderr at once, while rows
// handed over ready-made are stored silently and any echo is left to the caller.
bool measured(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

std::string fixed(double v, int digits) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(digits);
  s << v;
  return s.str();
}

void ResultsTable::fail(const std::string& figure, const std::string& why,
                        const std::string& budget) {
  rows_.push_back({figure, "", "", "", budget.empty() ? "measured" : budget, false, why});
  std::cerr << "  " << figure << ": NOT MEASURED: " << why << "\n";
}

void ResultsTable::add(const std::string& figure, double clock, double reference,
                       const std::string& unit, double budgetRatio, int digits) {
  const std::string budget = "≤ " + fixed(budgetRatio, 2) + " ×";
  if (!measured(clock) || !measured(reference)) {
    // When neither number is usable the message names the clock, but both values are in the
    // brackets.
    fail(figure,
         std::string(measured(clock) ? "the reference" : "the clock") + " gave no figure (" +
             fixed(clock, digits) + ", " + fixed(reference, digits) + ")",
         budget);
    return;
  }
  // The unrounded ratio is judged while the table shows two decimals: 1.004 against a budget of
  // 1.00 prints as 1.00 and is still not met.
  const double ratio = clock / reference;
  rows_.push_back({figure, fixed(clock, digits) + " " + unit, fixed(reference, digits) + " " + unit,
                   fixed(ratio, 2), budget, ratio <= budgetRatio, ""});
  std::cerr << "  " << figure << ": " << rows_.back().clock << " vs " << rows_.back().reference
            << "\n";
}

void ResultsTable::addAbsolute(const std::string& figure, const std::string& value,
                               const std::string& budget, bool met) {
  // An empty budget leaves the verdict column blank, yet a false `met` still makes print return
  // false.
  rows_.push_back({figure, value, "", "", budget.empty() ? "" : budget + " (absolute)", met, ""});
  std::cerr << "  " << figure << ": " << value << "\n";
}

void ResultsTable::addReference(Row row) {
  // Forced to true, so that a reference row can never fail the run.
  row.met = true;
  rows_.push_back(std::move(row));
}

void ResultsTable::addRow(Row row) { rows_.push_back(std::move(row)); }

bool ResultsTable::print(std::ostream& out) const {
  out << "| figure | clock | reference | ratio | budget | met |\n|---|---|---|---|---|---|\n";
  bool all = true;
  for (const Row& r : rows_) {
    // The failure is tested first, so a row that has one shows its reason even if its budget is
    // empty.
    const std::string verdict = !r.failure.empty() ? "NO: " + r.failure
                                : r.budget.empty() ? ""
                                : r.met            ? "yes"
                                                   : "NO";
    out << "| " << r.figure << " | " << r.clock << " | " << r.reference << " | " << r.ratio << " | "
        << r.budget << " | " << verdict << " |\n";
    all = all && r.met;
  }
  return all;
}

}  // namespace bench
