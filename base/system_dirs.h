#pragma once
// Folders the system reports, on Windows.
#include <string>

namespace kumoyomi {

#ifdef _WIN32
// The running program's file as it was started (GetModuleFileNameW), read whole however long;
// empty if the system gives none.
std::u16string ProgramPath();
// The folder of the running program, with a trailing backslash (ExeDir).
std::u16string ProgramFolder();
// The Windows directory as the system reports it (GetWindowsDirectoryW), e.g. "C:\WINDOWS";
// empty if the system gives none.
std::u16string WindowsDirectory();
#endif

}  // namespace kumoyomi
