/*
 * Finds one named entry in an archive and returns its bytes, expanded if need be. The file and
 * in-memory entry points differ just in the read function they hand to ReadEntry, which checks the
 * header, scans the directory, then fetches the one entry and passes it to QDAExpand when the
 * archive is compressed. Sizes taken from the archive are compared with the real length before
 * they are used to allocate or read. Broken archive data surfaces as EQDAError, file trouble as
 * std::system_error.
 */
#include "saver/archive/qda.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <system_error>

#include "base/text.h"

namespace kumoyomi {
namespace {

constexpr char kNotArchiveMessage[] = "Quadruple D Archiveの扱えるデータではありません";
constexpr char kCorruptMessage[] = "アーカイブが壊れています";

// No range check here: the caller guarantees four bytes at at.
uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

[[noreturn]] void Corrupt(const char* detail) {
  throw EQDAError(std::string(kCorruptMessage) + " (" + detail + ")");
}

// Double-byte capitals of code page 932 and their small forms, as Windows lower-cases
// them by way of Unicode: full-width Latin, Greek and Cyrillic.
bool LowerDoubleByte(uint8_t lead, uint8_t& trail) {
  if (lead == 0x82 && trail >= 0x60 && trail <= 0x79) {  // Ａ-Ｚ -> ａ-ｚ
    // The small letters follow at a fixed distance: 82 60 becomes 82 81.
    trail = uint8_t(trail + 0x21);
    return true;
  }
  if (lead == 0x83 && trail >= 0x9F && trail <= 0xB6) {  // Α-Ω -> α-ω
    trail = uint8_t(trail + 0x20);
    return true;
  }
  if (lead == 0x84 && trail >= 0x40 && trail <= 0x60) {  // А-Я -> а-я; trail 7F is unused
    const int i = trail - 0x40;
    // The small letters skip trail 7F, so from the sixteenth on they sit one further: 4E becomes
    // 7E, but 4F becomes 80.
    trail = uint8_t(i < 15 ? 0x70 + i : 0x71 + i);
    return true;
  }
  return false;
}

}  // namespace

std::string QDALowerName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t b = uint8_t(out[i]);
    // A lead byte that ends the string has no trail and is copied unchanged.
    if (IsSjisLeadByte(b) && i + 1 < out.size()) {
      uint8_t trail = uint8_t(out[i + 1]);
      if (LowerDoubleByte(b, trail)) out[i + 1] = char(trail);
      ++i;  // the trail byte belongs to the character, whatever its value
    } else if (b >= 'A' && b <= 'Z') {
      out[i] = char(b + ('a' - 'A'));
    }
  }
  return out;
}

bool QDAIsArchive(std::span<const uint8_t> header) {
  return header.size() >= 8 && header[4] == 'Q' && header[5] == 'D' && header[6] == 'A' &&
         header[7] == '0';
}

namespace {

// An archive as a length and a way to read a piece of it, so that a file is read only as
// far as the directory and the one entry asked for.
using ReadAt = std::function<void(uint64_t offset, std::span<uint8_t> into)>;

std::vector<uint8_t> ReadEntry(uint64_t file_size, const ReadAt& read, std::string_view name) {
  std::array<uint8_t, kQDAHeaderSize> header{};
  // Asks for no more than the file holds. Under 8 bytes it is not an archive; with the right mark
  // but under 256 it is a truncated one.
  read(0, std::span(header).first(size_t(std::min<uint64_t>(file_size, kQDAHeaderSize))));
  if (!QDAIsArchive(std::span(header).first(size_t(std::min<uint64_t>(file_size, 8)))))
    throw EQDAError(kNotArchiveMessage);
  if (file_size < kQDAHeaderSize) Corrupt("header truncated");
  const uint32_t storage_form = ReadLe32(header, 0);
  // Held in 64 bits so that the product with the entry size cannot wrap.
  const uint64_t count = ReadLe32(header, 8);
  // Checked before anything is allocated: a lying count must not cost memory.
  if (count * kQDADirEntrySize > file_size - kQDAHeaderSize) Corrupt("directory truncated");
  std::vector<uint8_t> directory(size_t(count * kQDADirEntrySize));
  read(kQDAHeaderSize, directory);

  const std::string wanted = QDALowerName(name);
  uint32_t offset = 0, packed_size = 0, unpacked_size = 0;
  for (size_t at = 0; at < directory.size(); at += kQDADirEntrySize) {
    // The name follows three 4-byte numbers. A name without a zero byte ends with its field.
    const auto field = std::span<const uint8_t>(directory).subspan(at + 12, kQDANameFieldSize);
    size_t len = 0;
    while (len < field.size() && field[len] != 0) ++len;
    if (QDALowerName(std::string_view(reinterpret_cast<const char*>(field.data()), len)) != wanted)
      continue;
    offset = ReadLe32(directory, at);
    packed_size = ReadLe32(directory, at + 4);
    unpacked_size = ReadLe32(directory, at + 8);
    break;  // the first entry of that name wins, even one that cannot be found
  }
  // Offset 0 is the header's place, so it can stand for "no match" as well as for a matching entry
  // that has no data position.
  if (offset == 0) {
    throw EQDAError("アーカイブ内には指定されたID '" + Utf16ToUtf8(SjisToUtf16(name)) +
                    "' を持つデータが見つかりません");
  }

  // Any form other than 1 is read as stored, and the packed size is then ignored.
  const uint64_t stored_size = storage_form == 1 ? packed_size : unpacked_size;
  if (uint64_t(offset) + stored_size > file_size) Corrupt("entry data outside the file");
  std::vector<uint8_t> data(static_cast<size_t>(stored_size));
  read(offset, data);
  if (storage_form == 1) return QDAExpand(data, unpacked_size);
  return data;
}

}  // namespace

std::vector<uint8_t> QDAReadFromStream(std::span<const uint8_t> archive, std::string_view name) {
  // Copies without a check of its own, because ReadEntry has held each range against the archive's
  // length first.
  return ReadEntry(archive.size(), [archive](uint64_t offset, std::span<uint8_t> into) {
    std::copy_n(archive.begin() + ptrdiff_t(offset), into.size(), into.begin());
  }, name);
}

std::vector<uint8_t> QDAExpand(std::span<const uint8_t> packed, uint32_t unpacked_size) {
  if (unpacked_size > kQDAMaxUnpackedSize) Corrupt("entry too large");
  std::vector<uint8_t> out;
  // Grown as the data really expands, so that a lying size alone allocates little.
  out.reserve(std::min<size_t>(unpacked_size, packed.size() * size_t(16) + 4096));

  std::array<uint8_t, 256> left{}, right{}, stack{};
  size_t pos = 0;
  auto next_byte = [&]() -> uint8_t {
    if (pos >= packed.size()) Corrupt("compressed block truncated");
    return packed[pos++];
  };

  while (pos < packed.size()) {
    // Each block starts with every code standing for itself; pairs do not carry over from the
    // block before.
    for (int i = 0; i < 256; ++i) left[i] = uint8_t(i);
    int c = 0;
    int count = next_byte();
    for (;;) {
      // A count above 127 skips count - 127 literal codes and then reads one entry; a lower one
      // reads count + 1 entries in a row. A table without pairs is FF 80 FE: skip 128 codes, read
      // code 128 as itself, skip the last 127.
      if (count > 127) {
        c += count - 127;
        count = 0;
      }
      if (c > 256) Corrupt("pair table past code 255");
      if (c == 256) break;
      for (int k = 0; k <= count; ++k) {
        if (c == 256) Corrupt("pair table past code 255");
        left[c] = next_byte();
        // An entry equal to its own code is a literal and has no right byte.
        if (left[c] != c) right[c] = next_byte();
        ++c;
      }
      // The block length follows directly, so no further count byte may be taken once the table is
      // full.
      if (c == 256) break;
      count = next_byte();
    }

    if (packed.size() - pos < 4) Corrupt("compressed block truncated");
    const uint32_t n = ReadLe32(packed, pos);
    pos += 4;
    if (n > packed.size() - pos) Corrupt("compressed block truncated");
    const auto block = packed.subspan(pos, n);
    pos += n;

    size_t sp = 0;
    size_t next = 0;
    for (;;) {
      uint8_t code;
      // Pending codes go before the next input byte, which keeps the output in order.
      if (sp > 0) {
        code = stack[--sp];
      } else if (next < block.size()) {
        code = block[next++];
      } else {
        break;
      }
      if (left[code] == code) {
        // The table is not checked for pairs that lead back to themselves. Such a loop ends either
        // here, by output, or at the stack limit below, as every pair expanded leaves one more
        // code waiting.
        if (out.size() >= unpacked_size) Corrupt("expands past its size");
        out.push_back(code);
      } else {
        if (sp + 2 > stack.size()) Corrupt("pairs nested too deeply");
        // Right goes in first so that left comes out first. With 200 = (65, 66) and 201 = (200,
        // 67), code 201 yields 65, 66, 67.
        stack[sp++] = right[code];
        stack[sp++] = left[code];
      }
    }
  }
  if (out.size() != unpacked_size) Corrupt("expands short of its size");
  return out;
}

std::vector<uint8_t> QDAReadEntry(const std::filesystem::path& archive, std::string_view name) {
  const std::u8string shown = archive.u8string();
  const std::string what(shown.begin(), shown.end());
  std::ifstream in(archive, std::ios::binary);
  // errno may still be 0 after a failed open, and an error code of 0 would read as success.
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), what);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::system_error(EIO, std::generic_category(), what);
  return ReadEntry(uint64_t(size), [&](uint64_t offset, std::span<uint8_t> into) {
    in.seekg(std::streamoff(offset));
    // A short read also fails here, for instance when the file has shrunk since its size was
    // taken.
    if (!in.read(reinterpret_cast<char*>(into.data()), std::streamsize(into.size())))
      throw std::system_error(EIO, std::generic_category(), what);
  }, name);
}

}  // namespace kumoyomi
