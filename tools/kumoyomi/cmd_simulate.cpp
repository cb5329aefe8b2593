#include <cstdio>

#include "tools/kumoyomi/commands.h"

namespace kumoyomi::tool {

int SimulateCommand(const Args&) {
  std::fputs("kumoyomi: not built yet\n", stderr);
  return 2;
}

}  // namespace kumoyomi::tool
