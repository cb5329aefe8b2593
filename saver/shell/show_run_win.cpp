#include "saver/shell/show_run_win.h"

#include <memory>
#include <optional>
#include <string>

#include "base/shipped_files.h"
#include "platform/d3d9_graphics_win.h"
#include "platform/display_plan.h"
#include "platform/dsound_channels_win.h"
#include "platform/graphics_log_win.h"
#include "platform/layout_scale.h"
#include "platform/mci_midi_player_win.h"
#include "platform/music_players.h"
#include "platform/music_worker.h"
#include "platform/vbmp3_player_win.h"
#include "platform/win_host_win.h"
#include "saver/settings/settings_dir.h"
#include "saver/settings/show_settings.h"
#include "saver/show/picture_loads.h"
#include "saver/show/picture_sources.h"
#include "saver/show/show_environment_win.h"
#include "saver/show/show_window_win.h"

namespace kumoyomi {
namespace {

// The graphics log beside the program, or where that cannot be written (the installed
// saver's folder is the Windows folder, not a user's to write) in the settings folder.
D3D9Options GraphicsOptions(WinHost& system) {
  const std::u16string settings = SettingsDirFromWindowsDir(system.WindowsDir());
  D3D9Options options;
  options.log_paths = {DefaultGraphicsLogPath(),
                       std::wstring(settings.begin(), settings.end()) + L"\\" + kGraphicsLogName};
  return options;
}

// The one setting read before the show exists, as the device opens first. A file that is
// missing or cannot be read asks for no switch.
DisplayChoice ChosenDisplay(WinHost& system) {
  FileRead settei = system.ReadSettingsFile(SetteiIniPath(SettingsDirFromWindowsDir(system.WindowsDir())));
  return ReadShowStartSettings(settei.status == FileReadStatus::kRead ? std::optional(std::move(settei.bytes))
                                                                      : std::nullopt)
      .Display;
}

std::string ClientSize(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::to_string(client.right) + "x" + std::to_string(client.bottom);
}

void TraceDisplay(FileTrace* trace, const Graphics& graphics, HWND hwnd) {
  if (!trace) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  trace->Line("0 display " + DescribeDisplay(graphics.Path(), graphics.PictureRect(), client.right, client.bottom));
  trace->Line("0 scale " + DescribeScale(graphics.Path(), graphics.PictureRect()));
}

// The services of a run, without music: the trace and seed from the environment.
ShowServices Services(Graphics& graphics, SoundChannels& sound, FileTrace* trace) {
  ShowServices services;
  services.graphics = &graphics;
  services.sound = &sound;
  services.trace = trace;
  services.trace_frames = trace != nullptr;
  services.seed = SeedFromEnvironment();
  return services;
}

// The start-up pictures begun before the device opens (which takes a quarter of a second here), at
// the scale the window path will draw the window's client area at: the show takes them in
// FormCreate. None for the switch to 640x480 or a picture drawn at the layout's size.
std::unique_ptr<EarlyPictures> StartEarlyPictures(WinHost& system, HWND hwnd, DisplayChoice choice) {
  if (choice != DisplayChoice::kDesktopWindow) return nullptr;
  RECT client{};
  GetClientRect(hwnd, &client);
  const double scale =
      ScaleFor(DisplayPath::kWindow, PictureRectFor(DisplayPath::kWindow, client.right, client.bottom));
  if (ChoosePictureFactor(scale) <= 1.0) return nullptr;
  const std::u16string data = system.ExeDir() + std::u16string(kDataFolder) + u"\\";
  std::optional<std::vector<uint8_t>> archive = system.ReadFile(data + std::u16string(kArchiveFile));
  if (!archive) return nullptr;  // the show reads it again and says what is wrong
  return std::make_unique<EarlyPictures>(std::move(*archive),
                                         system.ReadFile(data + std::u16string(kLargePicturesArchive)), scale);
}

class SilentSound final : public SoundChannels {
 public:
  void LoadWave(SoundEffect, const std::u16string&) override {}
  void Play(SoundEffect) override {}
  void ReleaseWaves() override {}
};

// The show is torn down (display mode, sound and window given back) but a music job still waits
// on a read that may never answer (a share asleep, a FIFO): the process ends around it rather
// than wait, and before anything the job may touch (players, file access) is freed.
void EndAroundStuckMusic(MusicWorker& worker, int code) {
  if (!worker.Done()) ExitProcess(static_cast<UINT>(code));
}

}  // namespace

int RunShow(HINSTANCE instance, HWND app_window) {
  ShowForm form(instance, app_window);
  if (!form.hwnd()) return 1;

  WinHost system;
  // The MIDI device still open is closed when the player goes, after FormDestroy.
  MciMidiPlayer midi(form.hwnd());
  Vbmp3Player mp3(system.ExeDir() + u"VBMP3.dll");
  const std::unique_ptr<MusicWorker> worker = MakeThreadMusicWorker();
  std::unique_ptr<FileTrace> trace = OpenTraceFromEnvironment();
  int code = 0;
  {
    // The window path over the desktop as it is, or, as the settings ask, the switch to
    // 640x480 where the display offers it; when neither works, the program ends.
    D3D9Options options = GraphicsOptions(system);
    options.display = ChosenDisplay(system);
    const std::unique_ptr<EarlyPictures> early = StartEarlyPictures(system, form.hwnd(), options.display);
    D3D9Graphics graphics(form.hwnd(), options);
    DSoundChannels sound(
        form.hwnd(), [&system](const std::u16string& path) { return system.ReadFile(path); },
        [&graphics](const std::string& line) { graphics.Log(line); });
    TraceDisplay(trace.get(), graphics, form.hwnd());

    ShowServices services = Services(graphics, sound, trace.get());
    services.midi = &midi;
    services.mp3 = &mp3;
    services.music_worker = worker.get();
    services.music_files = &system;
    services.early_pictures = early.get();
    code = form.Run(services, system);
  }
  EndAroundStuckMusic(*worker, code);
  return code;
}

int RunShowInPane(HINSTANCE instance, HWND app_window, HWND pane, std::function<bool()> ends,
                  const std::function<void(HWND)>& still, std::function<void(HDC, const RECT&)> paint_still) {
  ShowForm form(instance, app_window, pane);
  if (!form.hwnd()) still(nullptr);
  form.preview_ends = std::move(ends);
  form.paint_still = std::move(paint_still);
  form.ShowStill();
  WinHost system;
  // Silent, but the music folder is still scanned (the title shows): off the pane's thread too.
  // The silent players outlive the show, as a job on the worker may still hold them.
  const std::unique_ptr<MidiPlayer> midi = MakeSilentMidiPlayer();
  const std::unique_ptr<Mp3Player> mp3 = MakeSilentMp3Player();
  const std::unique_ptr<MusicWorker> worker = MakeThreadMusicWorker();
  std::unique_ptr<FileTrace> trace = OpenTraceFromEnvironment();
  int code = 0;
  {
    D3D9Options options = GraphicsOptions(system);
    options.preview = true;
    options.on_fatal = [&](const std::string&) {
      if (trace) trace->Line("0 display still " + ClientSize(pane));
      still(form.hwnd());
    };
    D3D9Graphics graphics(form.hwnd(), options);
    TraceDisplay(trace.get(), graphics, form.hwnd());
    // Silent: no sound effects, and players that play nothing.
    SilentSound sound;
    ShowServices services = Services(graphics, sound, trace.get());
    services.midi = midi.get();
    services.mp3 = mp3.get();
    services.music_worker = worker.get();
    services.music_files = &system;
    code = form.Run(services, system);
  }
  EndAroundStuckMusic(*worker, code);
  return code;
}

}  // namespace kumoyomi
