/*
 * Splits the process's command line into owned strings, without the program's name; a failed split
 * gives an empty list.
 */
#include "base/command_line_win.h"

#include <windows.h>
#include <shellapi.h>

namespace kumoyomi {

std::vector<std::u16string> CommandLineArgs() {
  std::vector<std::u16string> args;
  int argc = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    for (int i = 1; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    // The strings live in the array's own block, so this one call, after the copying, frees both.
    LocalFree(argv);
  }
  return args;
}

}  // namespace kumoyomi
