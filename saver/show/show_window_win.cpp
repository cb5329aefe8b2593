// The full-screen show window: owns the device, sound and host services, drives the show
// object from the message loop's idle handler and forwards input to it.
#include "saver/show/show_window_win.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/app_loop_win.h"
#include "platform/d3d9_graphics_win.h"
#include "platform/dsound_channels_win.h"
#include "platform/mci_midi_player_win.h"
#include "platform/vbmp3_player_win.h"
#include "platform/win_host_win.h"
#include "saver/show/show.h"

namespace kumoyomi {
namespace {

constexpr wchar_t kClassName[] = L"TKumoyomiSaverForm";
constexpr wchar_t kCaption[] = L"KumoyomiSaverForm";

// The show's event lines, one per line and flushed at once so that a reader can follow a
// running show.
class FileTrace final : public ShowTrace {
 public:
  explicit FileTrace(FILE* file) : file_(file) {}
  ~FileTrace() override { std::fclose(file_); }
  void Line(const std::string& line) override {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }

 private:
  FILE* file_;
};

std::unique_ptr<FileTrace> OpenTraceFromEnvironment() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"KUMOYOMI_TRACE", path, static_cast<DWORD>(std::size(path)));
  if (n == 0 || n >= std::size(path)) return nullptr;
  FILE* file = _wfopen(path, L"wb");
  return file ? std::make_unique<FileTrace>(file) : nullptr;
}

// KUMOYOMI_SEED (decimal) replaces the clock seed, so that a run can be repeated: a test, or
// `kumoyomi simulate --seed N` beside the real program.
std::optional<uint64_t> SeedFromEnvironment() {
  wchar_t text[32];
  DWORD n = GetEnvironmentVariableW(L"KUMOYOMI_SEED", text, static_cast<DWORD>(std::size(text)));
  if (n == 0 || n >= std::size(text)) return std::nullopt;
  uint64_t seed = 0;
  for (DWORD i = 0; i < n; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    seed = seed * 10 + uint64_t(text[i] - L'0');
  }
  return seed;
}

struct ShowForm {
  HWND hwnd = nullptr;
  KumoyomiShow* show = nullptr;
  bool in_idle = false;
  bool close_pending = false;
  bool destroyed = false;

  // Closing from an input handler: the window goes once the current frame is finished, so
  // that FormDestroy never runs in the middle of a frame.
  void RequestClose() { close_pending = true; }

  void CloseIfRequested() {
    if (close_pending && !destroyed && hwnd) DestroyWindow(hwnd);
  }

  void Idle(bool& done) {
    if (destroyed || !show) return;
    CloseIfRequested();
    if (destroyed) return;
    in_idle = true;
    show->ApplicationEvents1Idle(done);
    in_idle = false;
    CloseIfRequested();
  }
};

LRESULT CALLBACK ShowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ShowForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  KumoyomiShow* show = self && !self->destroyed ? self->show : nullptr;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (show) show->FormKeyDown(static_cast<uint16_t>(wp), GetKeyState(VK_CONTROL) < 0);
      // Not to the default handler: Alt+F4 would close the show past its exit password.
      return 0;
    case WM_SYSCHAR:
      return 0;
    case WM_CHAR:
      if (show) show->FormKeyPress(static_cast<char16_t>(wp));
      return 0;
    case WM_MOUSEMOVE:
      if (show) show->FormMouseMove(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
      return 0;
    case WM_CLOSE:
      if (self) self->RequestClose();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_DESTROY:
      if (self && !self->destroyed) {
        self->destroyed = true;
        if (self->show) self->show->FormDestroy();
      }
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int RunShow(HINSTANCE instance, HWND app_window) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ShowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  if (!RegisterClassW(&wc)) return 1;

  ShowForm window;
  window.hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, kCaption, WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), app_window,
                                nullptr, instance, &window);
  if (!window.hwnd) return 1;
  ShowWindow(window.hwnd, SW_SHOW);
  UpdateWindow(window.hwnd);
  SetForegroundWindow(window.hwnd);
  SetFocus(window.hwnd);

  // The device switches the display to 640x480; every failure there ends the program.
  D3D9Graphics graphics(window.hwnd);
  WinHost host([&window] { window.RequestClose(); });
  DSoundChannels sound(window.hwnd, [&host](const std::u16string& path) { return host.ReadFile(path); });
  // The MIDI device still open is closed when the player goes, after FormDestroy.
  MciMidiPlayer midi(window.hwnd);
  Vbmp3Player mp3(host.ExeDir() + u"VBMP3.dll");
  std::unique_ptr<FileTrace> trace = OpenTraceFromEnvironment();

  ShowServices services;
  services.host = &host;
  services.graphics = &graphics;
  services.sound = &sound;
  services.midi = &midi;
  services.mp3 = &mp3;
  services.trace = trace.get();
  services.trace_frames = trace != nullptr;
  services.seed = SeedFromEnvironment();

  int code = 0;
  {
    KumoyomiShow show(services);
    window.show = &show;
    show.FormCreate();
    code = RunMessageLoop([&window](bool& done) { window.Idle(done); });
    // Terminated (device lost) rather than closed: the window still has to go.
    if (!window.destroyed) DestroyWindow(window.hwnd);
    window.show = nullptr;
  }
  return code;
}

}  // namespace kumoyomi
