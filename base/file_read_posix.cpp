// Here files are not held against readers: a file that exists and will not open is unreadable.
#include <fstream>
#include <iterator>

#include "base/file_read.h"

namespace kumoyomi {

FileRead ReadWholeFile(const std::filesystem::path& path, uint32_t) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) return {};
  FileRead result{FileReadStatus::kUnreadable, {}};
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return result;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return result;
    return {FileReadStatus::kRead, std::move(bytes)};
  } catch (const std::ios_base::failure&) {
    return result;
  }
}

}  // namespace kumoyomi
