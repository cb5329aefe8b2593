#include "saver/shell/run_mode.h"

namespace kumoyomi {
namespace {

// Decimal text, as a signed 32-bit integer (a leading "-" or "+" allowed). Window handles
// carry 32 significant bits, and Windows writes them either signed or unsigned, so the
// unsigned 32-bit range is taken too. The result is the handle as a 64-bit Windows sees it:
// the 32-bit value sign-extended.
std::optional<uint64_t> ParseHandle(const std::u16string& s) {
  size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == u'-' || s[0] == u'+')) {
    negative = s[0] == u'-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
    if (v > int64_t{0xFFFFFFFF}) return std::nullopt;
  }
  if (negative) {
    if (v > int64_t{0x80000000}) return std::nullopt;
    v = -v;
  }
  const int32_t handle = static_cast<int32_t>(static_cast<uint32_t>(v));
  return static_cast<uint64_t>(static_cast<int64_t>(handle));
}

}  // namespace

RunRequest ParseRunMode(const std::vector<std::u16string>& args) {
  RunRequest r;
  const std::u16string first = args.empty() ? std::u16string() : args[0];
  if (first == u"/s" || first == u"/S") {
    r.mode = RunMode::kShow;
  } else if (first == u"/p" || first == u"/P") {
    r.mode = RunMode::kPreview;
    if (args.size() > 1) r.preview_parent = ParseHandle(args[1]);
  } else if (first.empty()) {
    r.mode = RunMode::kSettings;
  } else if (first.size() >= 2 && first[0] == u'/' && (first[1] == u'c' || first[1] == u'C')) {
    r.mode = RunMode::kSettingsShown;
  }
  return r;
}

}  // namespace kumoyomi
