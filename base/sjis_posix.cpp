// Code page 932 through glibc's iconv, whose "CP932" follows the Windows table.
#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "base/text.h"

namespace kumoyomi {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible; an unconvertible unit is replaced and skipped.
  std::string Run(const char* in, size_t in_len, size_t in_unit, const std::string& replacement) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh start, whatever came before
    std::string out;
    char buf[4096];
    char* src = const_cast<char*>(in);
    size_t left = in_len;
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, dst - buf);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        out += replacement;
        size_t skip = in_unit;
        // A double-byte character with a bad trail byte: skip the lead byte only.
        src += std::min(skip, left);
        left -= std::min(skip, left);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// Opening a converter costs far more than a short conversion: one per thread, reset by Run.
Converter& SjisDecoder() {
  thread_local Converter c("UTF-16LE", "CP932");
  return c;
}
Converter& SjisEncoder() {
  thread_local Converter c("CP932", "UTF-16LE");
  return c;
}

}  // namespace

std::u16string SjisToUtf16(std::string_view sjis) {
  Converter& c = SjisDecoder();
  std::string bytes = c.Run(sjis.data(), sjis.size(), 1, std::string("\xFB\x30", 2));
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string Utf16ToSjis(std::u16string_view utf16) {
  std::string le(utf16.size() * 2, '\0');
  for (size_t i = 0; i < utf16.size(); ++i) {
    le[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    le[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  return SjisEncoder().Run(le.data(), le.size(), 2, "?");
}

}  // namespace kumoyomi
