#pragma once
// The name the desktop shows for the running program.

#include <string>
#include <string_view>

// The name the desktop shows for the running program: the program file's name without its
// folder, cut at its first full stop, every character after the first in lower case.
std::string desktopName(std::string_view programPath);
