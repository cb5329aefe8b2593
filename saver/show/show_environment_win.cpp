/*
 * Reads the optional trace path and seed from the environment, treating an unset or unusable value
 * as absent.
 */
#include "saver/show/show_environment_win.h"

#include <iterator>

namespace kumoyomi {

std::unique_ptr<FileTrace> OpenTraceFromEnvironment() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"KUMOYOMI_TRACE", path, static_cast<DWORD>(std::size(path)));
  // The call returns 0 for an unset variable and the needed size when the buffer is too small.
  if (n == 0 || n >= std::size(path)) return nullptr;
  FILE* file = _wfopen(path, L"wb");
  return file ? std::make_unique<FileTrace>(file) : nullptr;
}

std::optional<uint64_t> SeedFromEnvironment() {
  wchar_t text[32];
  DWORD n = GetEnvironmentVariableW(L"KUMOYOMI_SEED", text, static_cast<DWORD>(std::size(text)));
  if (n == 0 || n >= std::size(text)) return std::nullopt;
  uint64_t seed = 0;
  for (DWORD i = 0; i < n; ++i) {
    // One non-digit rejects the whole text: "12a" gives no seed, not 12.
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    seed = seed * 10 + uint64_t(text[i] - L'0');
  }
  return seed;
}

}  // namespace kumoyomi
