// kumoyomi idioms [FILE]: the catalogue as the show loads it, one entry per line:
// number TAB idiom TAB reading TAB meaning, in UTF-8. FILE is a user idiom file
// (code page 932 bytes); its valid entries follow the built-in ones, numbered from 170.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "base/text.h"
#include "saver/show/catalogue.h"
#include "tools/kumoyomi/commands.h"

namespace kumoyomi::tool {

int IdiomsCommand(const Args& args) {
  if (args.size() > 1) {
    std::fputs("usage: kumoyomi idioms [FILE]\n", stderr);
    return 2;
  }
  IdiomCatalogue catalogue;
  catalogue.FillBuiltIn();
  if (!args.empty()) {
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(args[0], ec)) in.open(args[0], std::ios::binary);
    if (!in.is_open()) {
      std::fprintf(stderr, "kumoyomi idioms: cannot read '%s'\n", args[0].c_str());
      return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      std::fprintf(stderr, "kumoyomi idioms: cannot read '%s'\n", args[0].c_str());
      return 1;
    }
    catalogue.ReadUserFile(bytes);
  }
  for (int32_t n = 0; n < catalogue.Total(); ++n) {
    std::printf("%d\t%s\t%s\t%s\n", n, Utf16ToUtf8(catalogue.Idiom(n)).c_str(),
                Utf16ToUtf8(catalogue.Reading(n)).c_str(),
                Utf16ToUtf8(catalogue.Meaning(n)).c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace kumoyomi::tool
