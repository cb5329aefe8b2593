#pragma once
// Checks typed exit passwords on a thread of its own. One check of the PBKDF2 form takes tens
// of milliseconds: the show hands the typing over and keeps drawing its frames, and asks for
// the outcome once a frame.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "saver/settings/password.h"

namespace kumoyomi {

enum class PassWordCheckOutcome {
  kNone,     // nothing finished since the last Take
  kFailed,   // checks finished and none matched
  kMatched,  // a candidate matched (it stays matched)
};

class PassWordChecker {
 public:
  using Verify = std::function<bool(std::string_view candidate)>;
  explicit PassWordChecker(const TPassWordEntry& entry);
  // verify is called on the checker's thread (tests stand in for the derivation with it).
  explicit PassWordChecker(Verify verify);
  // Waits for the check under way (the count's maximum bounds it); the queued ones are dropped.
  ~PassWordChecker();
  PassWordChecker(const PassWordChecker&) = delete;
  PassWordChecker& operator=(const PassWordChecker&) = delete;

  // Queues a candidate and returns at once. Every candidate is checked, in order: one typed
  // right after a wrong one must not be lost. One already waiting is not queued twice.
  void Submit(std::string candidate);
  PassWordCheckOutcome Take();
  // Until nothing is queued or running (for tests and tools).
  void WaitIdle();

 private:
  void Run();
  bool StartThread();  // under mutex_; false when the system has no thread to give

  Verify verify_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> queue_;
  bool running_ = false, stopping_ = false;
  bool matched_ = false, failed_ = false;
  std::thread thread_;  // started by the first Submit
};

}  // namespace kumoyomi
