// Figures the program reports of itself: paints on real timers, and nanoseconds per tick.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "figures.h"
#include "tool_runners.h"
#include "x_session.h"

namespace bench {
namespace {

using namespace harness;
using namespace std::chrono_literals;

}  // namespace

void nanosecondsPerTick(ResultsTable& table) {
  std::cerr << "Nanoseconds per refresh tick (Google Benchmark)\n";
  const std::string csv =
      output(TARVELLO_TICK_BENCH " --benchmark_format=csv --benchmark_min_time=0.3 2>/dev/null");
  std::istringstream lines(csv);
  std::string line;
  int found = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("\"tick/", 0) != 0 && line.rfind("\"systemClockTick", 0) != 0) continue;
    std::vector<std::string> cells;
    std::istringstream cellStream(line);
    std::string cell;
    while (std::getline(cellStream, cell, ',')) cells.push_back(cell);
    if (cells.size() > 3) {
      table.addAbsolute("ns, " + cells[0].substr(1, cells[0].size() - 2),
                        fixed(std::strtod(cells[3].c_str(), nullptr), 0) + " ns", "", true);
      ++found;
    }
  }
  if (found == 0) table.fail("ns per refresh tick", "Google Benchmark reported no tick");
}

void paints(ResultsTable& table) {
  std::cerr << "Paints on real timers (offscreen)\n";
  // What changes in a second: one square (7 x 5 painted pixels) and the two dots (13 x 13 each)
  // lit and darkened once, each change painted once. A run that caught a new minute paints
  // more: the least of three counts.
  constexpr double kChangedArea = 7 * 5 + 2 * 2 * 13 * 13;
  constexpr double kChanges = 3;
  const std::string figure = "paints per second (paint events and drawings) / pixels per second";
  const std::string budget = "<= " + fixed(kChanges, 0) + " / " + fixed(kChangedArea, 0) +
                             " px/s (one paint per change, what changed)";
  double perSecond = 0, areaPerSecond = 0;
  for (int run = 0; run < 3 && (areaPerSecond <= 0 || areaPerSecond > kChangedArea); ++run) {
    std::istringstream out(output(TARVELLO_TICK_DRIVER " paints 3"));
    if (!(out >> perSecond >> areaPerSecond)) perSecond = areaPerSecond = 0;
  }
  // The blink alone paints twice a second: none at all is a clock that did not run.
  if (perSecond <= 0 || areaPerSecond <= 0) {
    table.fail(figure, "the driver counted no paints", budget);
    return;
  }
  table.addAbsolute(figure, fixed(perSecond, 1) + " / " + fixed(areaPerSecond, 0), budget,
                    perSecond <= kChanges && areaPerSecond <= kChangedArea);
}

}  // namespace bench
