/*
 * Writes a byte buffer to a file, replacing what was there, and reports a failed open, write or
 * close on stderr and in the result.
 */
#include "tools/assetgen/files.h"

#include <cstdio>

namespace assetgen {

namespace {

}  // namespace



bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "kumoyomi_assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first in the condition so that it runs even after a short write; it can also
  // reveal an error in flushing buffered data.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::fprintf(stderr, "kumoyomi_assetgen: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace assetgen
