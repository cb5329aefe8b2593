#pragma once
// Reader of the asset archive "data.qda" (the Quadruple D Archive layout): a 256-byte
// header, 268-byte directory entries, entries stored or byte-pair compressed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kumoyomi {

// Every failure of the reader; what() is UTF-8.
class EQDAError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kQDAHeaderSize = 256;
inline constexpr size_t kQDADirEntrySize = 268;  // Offset, PackedSize, UnpackedSize, Name
inline constexpr size_t kQDANameFieldSize = 256;  // zero-terminated, so at most 255 bytes
// No picture of the show comes near this; it bounds what a corrupt size can make us allocate.
inline constexpr uint32_t kQDAMaxUnpackedSize = 64u << 20;

// True when bytes 4-7 of the header are "QDA0".
bool QDAIsArchive(std::span<const uint8_t> header);

// The entry named name (code page 932 bytes, compared without regard to case the way
// Windows lower-cases ANSI text on code page 932) of a whole archive held in memory.
std::vector<uint8_t> QDAReadFromStream(std::span<const uint8_t> archive, std::string_view name);

// Expands one compressed entry (all its blocks) that must yield unpacked_size bytes.
std::vector<uint8_t> QDAExpand(std::span<const uint8_t> packed, uint32_t unpacked_size);

// name lower-cased as Windows' CharLowerBuffA does on code page 932: single-byte A-Z, and the
// double-byte full-width Latin, Greek and Cyrillic capitals; a trail byte is never touched
// on its own.
std::string QDALowerName(std::string_view name);

// Opens the archive file and reads one entry. A file that cannot be opened raises
// std::system_error; everything else is QDAReadFromStream's.
std::vector<uint8_t> QDAReadEntry(const std::filesystem::path& archive, std::string_view name);

}  // namespace kumoyomi
