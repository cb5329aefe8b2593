#pragma once
// The one worker the show owns for music: what may wait on the user's files (the folder scan,
// the existence checks, opening and measuring a piece) runs there, one job at a time, so that
// no read holds the frames or the input. The show never calls a player while a job runs.
#include <functional>
#include <memory>

namespace kumoyomi {

class MusicWorker {
 public:
  virtual ~MusicWorker() = default;
  // Starts job; false (and nothing started) while the last one has not finished.
  virtual bool Start(std::function<void()> job) = 0;
  // The last job has finished and what it wrote is visible to the caller; true when none ran.
  virtual bool Done() = 0;
};

// Runs each job at once, on the caller's thread (headless runs and most tests).
std::unique_ptr<MusicWorker> MakeInlineMusicWorker();

// A thread of its own, never joined: a job stuck in a read that never answers does not hold
// the end of the program (the process ends around it). A job must only touch what outlives it.
std::unique_ptr<MusicWorker> MakeThreadMusicWorker();

}  // namespace kumoyomi
