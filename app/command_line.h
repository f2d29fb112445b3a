#pragma once
// The command line: the options, and the text --help prints.

#include <string_view>

// What the command line asks for. Unknown arguments are ignored, as the X toolkits do.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool minimised = false;  // -iconic, the X toolkits' convention
};

CommandLine parseCommandLine(int argc, const char* const* argv);

inline constexpr std::string_view kUsage =
    "Usage: tarvello [-iconic]\n"
    "A desktop clock of lit red bars: the hour on a 12-hour dial, the minutes as tens and ones,\n"
    "the seconds as a strip of 59 squares.\n"
    "\n"
    "  -iconic     start minimised\n"
    "  --help      show this help and end\n"
    "  --version   show the version and end\n"
    "\n"
    "It runs on X11 where an X display answers (XWayland too), else on Wayland; QT_QPA_PLATFORM\n"
    "chooses otherwise. The time follows LC_ALL, LC_TIME or LANG, and the system's time zone.\n"
    "See tarvello(1).\n";
