#pragma once
// The program's own command line, on Windows.
#include <string>
#include <vector>

namespace kumoyomi {

// The arguments after the program's name, split as Windows splits them (CommandLineToArgvW).
std::vector<std::u16string> CommandLineArgs();

}  // namespace kumoyomi
