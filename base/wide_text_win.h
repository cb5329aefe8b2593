#pragma once
// UTF-16 text between the portable code (std::u16string) and Win32's W calls (wchar_t, which
// is UTF-16 on Windows): the same code units, only the type differs.
#include <string>
#include <string_view>

namespace kumoyomi {

// For a call's argument: valid while s lives.
inline const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
inline std::u16string U16(std::wstring_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace kumoyomi
