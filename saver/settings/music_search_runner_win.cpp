#include "saver/settings/music_search_runner_win.h"

#include <windows.h>

#include <algorithm>

#include "platform/folder_listing_win.h"

namespace kumoyomi {
namespace {

class WinLister final : public FolderLister {
 public:
  std::vector<FolderEntry> ListFolder(const std::u16string& folder) override { return ListFolderWin(folder); }
  std::optional<FolderId> IdentifyFolder(const std::u16string& folder) override { return IdentifyFolderWin(folder); }
};

// Shared by the dialog and the search's thread, so that a search left waiting on a folder that
// never answers writes only into what it holds.
struct SearchState {
  std::atomic<bool> stop{false};
  bool found = false;
};

}  // namespace

std::optional<bool> MusicSearchRunner::Run(const std::function<bool(FolderLister&)>& search) {
  auto state = std::make_shared<SearchState>();
  std::unique_ptr<MusicWorker> worker = MakeThreadMusicWorker();
  worker->Start([state, search] {
    WinLister system;
    StoppableLister lister(system, state->stop);
    state->found = search(lister);
  });
  stop_ = &state->stop;
  bool quit = false;
  int quit_code = 0;
  while (!worker->Done() && !state->stop) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quit_code = static_cast<int>(msg.wParam);
        state->stop = true;
        break;
      }
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        state->stop = true;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  stop_ = nullptr;
  if (quit) PostQuitMessage(quit_code);
  if (!state->stop) return state->found;
  if (!worker->Done()) stopped_.push_back(std::move(worker));  // kept to tell at the end whether it still waits
  return std::nullopt;
}

bool MusicSearchRunner::StillWaiting() const {
  return std::any_of(stopped_.begin(), stopped_.end(),
                     [](const std::unique_ptr<MusicWorker>& w) { return !w->Done(); });
}

}  // namespace kumoyomi
