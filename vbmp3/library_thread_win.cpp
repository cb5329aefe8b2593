#include "vbmp3/library_thread_win.h"

namespace vbmp3 {
namespace {

struct ThreadArgs {
  std::function<void()> work;
  HMODULE self;  // a reference on the DLL, taken before the thread starts
};

DWORD WINAPI thread_entry(void* param) {
  auto* args = static_cast<ThreadArgs*>(param);
  HMODULE self = args->self;
  args->work();
  delete args;
  FreeLibraryAndExitThread(self, 0);
}

}  // namespace

HANDLE start_library_thread(std::function<void()> work) {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&thread_entry), &self))
    return nullptr;
  auto* args = new ThreadArgs{std::move(work), self};
  HANDLE t = CreateThread(nullptr, 0, thread_entry, args, 0, nullptr);
  if (!t) {
    delete args;
    FreeLibrary(self);
  }
  return t;
}

void finish_thread(HANDLE thread, DWORD ms) {
  if (!thread) return;
  // The thread itself runs this when it unloads the DLL after a caller skipped vbmp3_free.
  if (GetThreadId(thread) != GetCurrentThreadId()) WaitForSingleObject(thread, ms);
  CloseHandle(thread);
}

}  // namespace vbmp3
