// The command line read against the table of options.
#include "command_line.h"

#include <array>

namespace {

struct Option {
  std::string_view text;
  // A pointer to member lets two spellings, such as --help and -h, set the same field.
  bool CommandLine::*flag;
};

constexpr std::array<Option, 4> kOptions{{
    {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},
    {"--version", &CommandLine::version},
    {"-iconic", &CommandLine::minimised},
}};

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Starts past argv[0], the program's own path; with no further arguments every flag stays false.
  for (int i = 1; i < argc; ++i) {
    for (const Option& option : kOptions) {
      if (argv[i] == option.text) line.*option.flag = true;
    }
  }
  return line;
}
