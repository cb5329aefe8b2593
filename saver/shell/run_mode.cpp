#include "saver/shell/run_mode.h"

namespace kumoyomi {
namespace {

std::optional<uint64_t> ParseHandle(const std::u16string& s) {
  if (s.empty() || s.size() > 20) return std::nullopt;
  uint64_t v = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return std::nullopt;
    uint64_t next = v * 10 + uint64_t(c - u'0');
    if (next / 10 != v) return std::nullopt;  // overflow
    v = next;
  }
  return v;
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
