#pragma once
// Writer of asset archives in the layout the reader takes: the developers' packer and the
// tests build archives with it. The saver itself never writes one.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kumoyomi {

struct QDAPackEntry {
  std::string name;  // code page 932 bytes, at most 255
  std::vector<uint8_t> data;
};

// The whole archive: header, directory in the given order, then the entries' data.
// compress selects StorageForm 1 (byte pair encoded) or 0 (stored). Raises
// std::invalid_argument for a name that is empty, has a zero byte or is longer than 255
// bytes, and std::length_error when the archive would not fit 32-bit offsets.
std::vector<uint8_t> QDAPack(std::span<const QDAPackEntry> entries, bool compress);

// One entry's bytes as byte pair encoded blocks (QDAExpand's input).
std::vector<uint8_t> QDACompress(std::span<const uint8_t> data);

}  // namespace kumoyomi
