#pragma once
// The music search on a thread of its own, while the dialog's thread goes on with its
// messages: a folder that never answers (a share asleep) cannot freeze the dialog.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/music_tree.h"
#include "platform/music_worker.h"

namespace kumoyomi {

class MusicSearchRunner {
 public:
  // Runs search through the system's folders, dispatching the thread's messages until it ends
  // or is stopped (Stop, Escape, WM_QUIT, which is posted again afterwards). nullopt when
  // stopped.
  std::optional<bool> Run(const std::function<bool(FolderLister& lister)>& search);
  bool Running() const { return stop_ != nullptr; }
  // Asks the running search to stop.
  void Stop() {
    if (stop_) *stop_ = true;
  }
  // A search stopped earlier still waits on a folder that never answers.
  bool StillWaiting() const;

 private:
  std::atomic<bool>* stop_ = nullptr;  // the running search's stop flag
  std::vector<std::unique_ptr<MusicWorker>> stopped_;
};

}  // namespace kumoyomi
