#include "saver/settings/password_check.h"

#include <algorithm>
#include <system_error>

namespace kumoyomi {

PassWordChecker::PassWordChecker(const TPassWordEntry& entry)
    : verify_([entry](std::string_view candidate) { return VerifyPassWord(entry, candidate); }) {}

PassWordChecker::PassWordChecker(Verify verify) : verify_(std::move(verify)) {}

PassWordChecker::~PassWordChecker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PassWordChecker::Submit(std::string candidate) {
  {
    std::lock_guard lock(mutex_);
    if (matched_ || std::find(queue_.begin(), queue_.end(), candidate) != queue_.end()) return;
    if (thread_.joinable() || StartThread()) {
      queue_.push_back(std::move(candidate));
      wake_.notify_one();
      return;
    }
  }
  // No thread to be had (the process is out of them): the check holds up this frame instead
  // of the password being lost.
  const bool match = verify_(candidate);
  std::lock_guard lock(mutex_);
  (match ? matched_ : failed_) = true;
}

bool PassWordChecker::StartThread() {
  try {
    thread_ = std::thread([this] { Run(); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

PassWordCheckOutcome PassWordChecker::Take() {
  std::lock_guard lock(mutex_);
  if (matched_) return PassWordCheckOutcome::kMatched;
  if (!failed_) return PassWordCheckOutcome::kNone;
  failed_ = false;
  return PassWordCheckOutcome::kFailed;
}

void PassWordChecker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !running_; });
}

void PassWordChecker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    const std::string candidate = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();
    const bool match = verify_(candidate);
    lock.lock();
    running_ = false;
    if (match) {
      matched_ = true;
      queue_.clear();  // the show closes: nothing else needs checking
    } else {
      failed_ = true;
    }
    if (queue_.empty()) idle_.notify_all();
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace kumoyomi
