// kumoyomi qda: list, extract and pack asset archives with the saver's own reader.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.h"
#include "saver/archive/qda.h"
#include "saver/archive/qda_writer.h"
#include "tools/kumoyomi/commands.h"

namespace kumoyomi::tool {
namespace {

// Lists, extracts and packs archives from the command line. QdaCommand picks the subcommand by its
// first argument, and the helpers report failure by throwing, which it turns into one line on
// stderr. The exit status is 0 for success, 1 for a failed operation and 2 for wrong usage. List
// decodes the directory from the raw bytes itself, while Extract and Pack go through the archive
// library.
constexpr char kUsage[] =
    "usage: kumoyomi qda list ARCHIVE\n"
    "       kumoyomi qda extract ARCHIVE NAME [-o FILE]\n"
    "       kumoyomi qda pack OUT [--stored] FILE...\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes what is still buffered, so the one check below covers a failed open, write or
  // flush.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Little-endian, without a bounds check: the caller must know that at + 3 lies inside b. Bytes 10
// 01 00 00 (hex) give 0x110, that is 272.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// Archive names are code page 932; the command line and the terminal are UTF-8.
std::string ToArchiveName(const std::string& utf8) {
  std::string sjis = Utf16ToSjis(Utf8ToUtf16(utf8));
  // Converting back and comparing refuses a name that would otherwise be stored or looked up under
  // another spelling.
  if (Utf16ToUtf8(SjisToUtf16(sjis)) != utf8)
    throw std::runtime_error("name has no code page 932 form: " + utf8);
  return sjis;
}

int List(const Args& args) {
  if (args.size() != 2) return Usage();
  const std::vector<uint8_t> bytes = ReadFile(args[1]);
  if (!QDAIsArchive(bytes)) throw EQDAError("Quadruple D Archiveの扱えるデータではありません");
  // A file shorter than the header gets count 0 here, so that Le32 stays in bounds, and is refused
  // next. The 64-bit count keeps the product below from wrapping.
  const uint64_t count = bytes.size() >= kQDAHeaderSize ? Le32(bytes, 8) : 0;
  if (bytes.size() < kQDAHeaderSize ||
      count * kQDADirEntrySize > bytes.size() - kQDAHeaderSize)
    throw EQDAError("アーカイブが壊れています (directory truncated)");
  const bool compressed = Le32(bytes, 0) == 1;
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = kQDAHeaderSize + size_t(i) * kQDADirEntrySize;
    // The name ends at the first zero byte or at the end of its field.
    size_t len = 0;
    while (len < kQDANameFieldSize && bytes[at + 12 + len] != 0) ++len;
    const std::string name(reinterpret_cast<const char*>(&bytes[at + 12]), len);
    const uint32_t unpacked = Le32(bytes, at + 8);
    std::printf("%s\t%u\t%u\n", Utf16ToUtf8(SjisToUtf16(name)).c_str(),
                compressed ? Le32(bytes, at + 4) : unpacked, unpacked);
  }
  return 0;
}

int Extract(const Args& args) {
  if (args.size() != 3 && !(args.size() == 5 && args[3] == "-o")) return Usage();
  const std::vector<uint8_t> entry = QDAReadEntry(args[1], ToArchiveName(args[2]));
  if (args.size() == 5) {
    WriteFile(args[4], entry);
  } else if (std::fwrite(entry.data(), 1, entry.size(), stdout) != entry.size() ||
             std::fflush(stdout) != 0) {
    throw std::runtime_error("cannot write to standard output");
  }
  return 0;
}

int Pack(const Args& args) {
  if (args.size() < 2) return Usage();
  bool compress = true;
  std::vector<QDAPackEntry> entries;
  // --stored may stand anywhere after OUT and applies to the whole archive, as packing starts
  // after the loop.
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--stored") {
      compress = false;
      continue;
    }
    const std::string name = std::filesystem::path(args[i]).filename().string();
    entries.push_back({ToArchiveName(name), ReadFile(args[i])});
    if (entries.back().name.size() >= kQDANameFieldSize)
      throw std::runtime_error("name longer than 255 bytes: " + name);
  }
  if (entries.empty()) return Usage();
  // Every input has been read by now, so an unreadable one leaves an existing OUT untouched.
  WriteFile(args[1], QDAPack(entries, compress));
  return 0;
}

}  // namespace

int QdaCommand(const Args& args) {
  if (args.empty()) return Usage();
  try {
    if (args[0] == "list") return List(args);
    if (args[0] == "extract") return Extract(args);
    if (args[0] == "pack") return Pack(args);
  } catch (const EQDAError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kumoyomi qda: %s\n", e.what());
    return 1;
  }
  return Usage();
}

}  // namespace kumoyomi::tool
