#include <cstdio>

#include "tools/kumoyomi/commands.h"

namespace kumoyomi::tool {

int QdaCommand(const Args&) {
  std::fputs("kumoyomi: not built yet\n", stderr);
  return 2;
}

}  // namespace kumoyomi::tool
