#pragma once
// The table `make bench` prints: each figure with its reference, ratio and budget, or why it
// could not be measured.

#include <ostream>
#include <string>
#include <vector>

namespace bench {

// A figure of the table. One that could not be measured has a reason, and meets no budget.
struct Row {
  std::string figure, clock, reference, ratio, budget;
  bool met;
  std::string failure;
};

class ResultsTable {
 public:
  // A figure that could not be measured, and why.
  void fail(const std::string& figure, const std::string& why, const std::string& budget = "");
  // A figure beside its reference, measured in the same run: the budget is on the ratio.
  void add(const std::string& figure, double clock, double reference, const std::string& unit,
           double budgetRatio, int digits = 2);
  // A figure with no reference: its budget, if any, is a bound of its own (absolute).
  void addAbsolute(const std::string& figure, const std::string& value, const std::string& budget,
                   bool met);
  // A reference figure beside the table's own, without a budget.
  void addReference(Row row);
  // A row put together by its figure.
  void addRow(Row row);
  [[nodiscard]] const Row& last() const { return rows_.back(); }

  // Prints the table as Markdown; true when every budget was met.
  bool print(std::ostream& out) const;

 private:
  std::vector<Row> rows_;
};

// `v` with `digits` decimals.
std::string fixed(double v, int digits);

}  // namespace bench
