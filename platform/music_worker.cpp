#include "platform/music_worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kumoyomi {
namespace {

class InlineWorker final : public MusicWorker {
 public:
  bool Start(std::function<void()> job) override {
    job();
    return true;
  }
  bool Done() override { return true; }
};

// Shared by the worker object and its thread: whichever goes last frees it.
struct WorkerState {
  std::mutex lock;
  std::condition_variable wake;
  std::function<void()> job;  // waiting to run
  bool busy = false;          // a job waits or runs
  bool stop = false;
};

void WorkerLoop(const std::shared_ptr<WorkerState>& state) {
  std::unique_lock<std::mutex> hold(state->lock);
  for (;;) {
    state->wake.wait(hold, [&] { return state->stop || state->job; });
    if (state->stop) return;
    std::function<void()> job = std::move(state->job);
    state->job = nullptr;
    hold.unlock();
    job();
    job = nullptr;  // what it holds goes before it counts as done
    hold.lock();
    state->busy = false;
  }
}

class ThreadWorker final : public MusicWorker {
 public:
  ~ThreadWorker() override {
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      state_->stop = true;
    }
    state_->wake.notify_all();
  }

  bool Start(std::function<void()> job) override {
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      if (state_->busy) return false;
      if (!started_) {
        try {
          std::thread(WorkerLoop, state_).detach();
          started_ = true;
        } catch (...) {  // no thread to be had: the job runs here, as it did before there was one
        }
      }
      if (!started_) {
        job();
        return true;
      }
      state_->job = std::move(job);
      state_->busy = true;
    }
    state_->wake.notify_one();
    return true;
  }

  bool Done() override {
    std::lock_guard<std::mutex> hold(state_->lock);
    return !state_->busy;
  }

 private:
  std::shared_ptr<WorkerState> state_ = std::make_shared<WorkerState>();
  bool started_ = false;
};

}  // namespace

std::unique_ptr<MusicWorker> MakeInlineMusicWorker() { return std::make_unique<InlineWorker>(); }
std::unique_ptr<MusicWorker> MakeThreadMusicWorker() { return std::make_unique<ThreadWorker>(); }

}  // namespace kumoyomi
