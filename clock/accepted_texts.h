#pragma once
// The setters' tables: which texts light how many elements of a group.

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace tarvello {

// One row of a setter's table: the texts that light the first `lit` elements of its group.
struct AcceptedRow {
  int lit;
  std::array<std::string_view, 3> texts;  // unused places are empty and never match
};

extern const std::array<AcceptedRow, 12> kHourRows;
extern const std::array<AcceptedRow, 6> kMinuteTensRows;
extern const std::array<AcceptedRow, 10> kMinuteOnesRows;
extern const std::array<AcceptedRow, 60> kSecondsRows;

// The lit count of the row whose accepted text equals `text` exactly, if any.
std::optional<int> matchAcceptedText(std::span<const AcceptedRow> rows, std::string_view text);

}  // namespace tarvello
