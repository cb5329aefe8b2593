#include "base/system_dirs.h"

#include <windows.h>

namespace kumoyomi {

std::u16string ProgramPath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return u"";
    if (n < buf.size()) return std::u16string(buf.begin(), buf.begin() + n);
    buf.resize(buf.size() * 2);  // a long path is read whole rather than cut
  }
}

std::u16string ProgramFolder() {
  const std::u16string path = ProgramPath();
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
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
