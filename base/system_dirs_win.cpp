#include "base/system_dirs.h"

#include <windows.h>

namespace kumoyomi {

std::u16string ProgramFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return u"";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);  // a long path is read whole rather than cut
  }
  const size_t slash = buf.find_last_of(L'\\');
  return std::u16string(buf.begin(), slash == std::wstring::npos ? buf.begin() : buf.begin() + slash + 1);
}

std::u16string WindowsDirectory() {
  // The usual MAX_PATH + 1 buffer; a longer directory is read whole rather than cut.
  std::wstring buffer(261, L'\0');
  UINT n = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (n >= buffer.size()) {
    buffer.assign(n, L'\0');
    n = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n >= buffer.size()) n = 0;
  }
  return std::u16string(buffer.begin(), buffer.begin() + n);
}

}  // namespace kumoyomi
