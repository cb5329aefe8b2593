#pragma once
// The graphics log "DGCarad_DebugLog.txt": one line per failing graphics call, Shift_JIS with
// CRLF, appended, in the program's folder unless a test names another file.
#include <windows.h>

#include <string>

namespace kumoyomi {

// The log beside the running program.
std::wstring DefaultGraphicsLogPath();

// Appends "yyyy/mm/dd hh:mm:ss <line>" to the log. Never fails loudly: a log that cannot be
// written is skipped.
void AppendGraphicsLog(const std::wstring& path, const std::string& line_utf8);

// "name failed: hr=0x8876086C" with the usual D3D/DirectSound name of the code when known.
std::string DescribeFailure(const char* call, HRESULT hr);

// Appends the line and ends the process with exit code 3.
[[noreturn]] void GraphicsFatal(const std::wstring& path, const std::string& line_utf8);

}  // namespace kumoyomi
