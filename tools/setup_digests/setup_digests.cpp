// kumoyomi_setup_digests DIST OUT.cpp: writes the SHA-256 of every source of the installer's
// copy table, as found in the distribution folder DIST, as the C++ definition of
// ShippedDigests(). A source missing from DIST fails the build.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "base/text.h"
#include "setup/setup_form.h"

int main(int argc, char** argv) {
  using namespace kumoyomi;
  if (argc != 3) {
    std::fprintf(stderr, "usage: kumoyomi_setup_digests DIST OUT.cpp\n");
    return 2;
  }
  const std::string dist = argv[1];
  std::ostringstream out;
  out << "// Written by kumoyomi_setup_digests from the distribution folder.\n"
         "#include \"setup/shipped_digests.h\"\n\nnamespace kumoyomi::setup {\n\n"
         "std::span<const ShippedDigest> ShippedDigests() {\n  static constexpr ShippedDigest kTable[] = {\n";
  // Sources relative to the distribution folder: the installer's folder as "".
  for (const setup::InstallCopy& row : setup::InstallCopies(u"", u"C:\\W", u"C:\\S")) {
    const std::string name = Utf16ToUtf8(row.from);
    std::string local = name;
    for (char& c : local)
      if (c == '\\') c = '/';
    std::ifstream in(dist + "/" + local, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "kumoyomi_setup_digests: %s/%s is missing\n", dist.c_str(), local.c_str());
      return 1;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string escaped;
    for (char c : name) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    out << "      {u\"" << escaped << "\", {";
    const Sha256Digest d = Sha256(bytes);
    for (size_t i = 0; i < d.size(); ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%02x", i ? ", " : "", d[i]);
      out << hex;
    }
    out << "}},\n";
  }
  out << "  };\n  return kTable;\n}\n\n}  // namespace kumoyomi::setup\n";
  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  return file.good() ? 0 : 1;
}
