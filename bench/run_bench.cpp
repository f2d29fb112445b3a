// `make bench`: what the clock costs while it runs all day, printed as one table: a figure with a
// reference is measured side by side with it in this run, the rest against bounds of their own.
// A figure that could not be measured meets no budget, and the run exits 1.
#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"
#include "results_table.h"

// With names of parts ("cpu latency"), only those run.
int main(int argc, char** argv) {
  using Figure = void (*)(bench::ResultsTable&);
  const std::vector<std::pair<std::string, Figure>> parts{{"cpu", bench::cpu},
                                                          {"instructions", bench::instructions},
                                                          {"ns", bench::nanosecondsPerTick},
                                                          {"paints", bench::paints},
                                                          {"memory", bench::memory},
                                                          {"startup", bench::startup},
                                                          {"latency", bench::latency},
                                                          {"endurance", bench::endurance},
                                                          {"asleep", bench::outOfSight}};
  const std::vector<std::string> chosen(argv + 1, argv + argc);
  bench::ResultsTable table;
  for (const auto& [name, run] : parts) {
    if (chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end()) {
      run(table);
    }
  }
  return table.print(std::cout) ? 0 : 1;
}
