#pragma once

#include <string>

namespace tarvello {

// The texts the refresh tick last cut out of the time text, one per group; each setter reads
// its own. They live from program start to exit.
extern std::string StundeText;
extern std::string MinuteZText;
extern std::string MinuteEText;
extern std::string SekundeText;

}  // namespace tarvello
