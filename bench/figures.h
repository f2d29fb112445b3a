#pragma once
// The figures of `make bench`, by instrument, each adding its rows to the table.

#include <string>

#include "results_table.h"

namespace bench {

// The clock's window, as the figures find it on their X servers.
inline const std::string kCaption = "Tarvello - created by Kestrun - v1.1";

// perf and /proc: CPU, wakeups and the X server's CPU beside xclock; resident memory.
void cpu(ResultsTable& table);
void memory(ResultsTable& table);

// callgrind: instructions per tick, and of the whole running clock over a minute.
void instructions(ResultsTable& table);

// In the program: paints on real timers, nanoseconds per tick (Google Benchmark).
void paints(ResultsTable& table);
void nanosecondsPerTick(ResultsTable& table);

// The screen read back: start-up to the first correct face, latency, endurance.
void startup(ResultsTable& table);
void latency(ResultsTable& table);
void endurance(ResultsTable& table);

// Out of sight (openbox): wakeups minimised, on another desktop and started minimised, and the
// first frame once shown again, beside xclock.
void outOfSight(ResultsTable& table);

}  // namespace bench
