// Threads of the library's own, each holding a reference on the DLL so that a caller's
// FreeLibrary cannot pull the code away while it runs; the reference goes as its last step.
#pragma once

#include <windows.h>

#include <functional>

namespace vbmp3 {

// Runs work on a new thread; its handle, or nullptr when no thread could be started.
HANDLE start_library_thread(std::function<void()> work);

// Waits up to ms for a thread to end (never for the calling thread itself), then closes its
// handle. Call it without holding the library's lock.
void finish_thread(HANDLE thread, DWORD ms);

}  // namespace vbmp3
