#pragma once
// The graphics log "DGCarad_DebugLog.txt": one line per failing graphics call, Shift_JIS with
// CRLF, appended, in the program's folder unless a test names another file. The installed
// saver lives in the Windows folder, which a user's program cannot write: there the lines go
// to the next file named, in the settings folder.
#include <windows.h>

#include <string>
#include <vector>

namespace kumoyomi {

inline constexpr wchar_t kGraphicsLogName[] = L"DGCarad_DebugLog.txt";

// The log beside the running program.
std::wstring DefaultGraphicsLogPath();

// Appends "yyyy/mm/dd hh:mm:ss <line>" to the first of the files that can be written. Never
// fails loudly: when none can, the line is skipped.
void AppendGraphicsLog(const std::vector<std::wstring>& paths, const std::string& line_utf8);

// "name failed: hr=0x8876086C" with the usual D3D/DirectSound name of the code when known.
std::string DescribeFailure(const char* call, HRESULT hr);

// Appends the line and ends the process with exit code 3.
[[noreturn]] void GraphicsFatal(const std::vector<std::wstring>& paths, const std::string& line_utf8);

}  // namespace kumoyomi
