// The checker that runs the exit password's slow derivation beside the show's frames.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "saver/settings/password_check.h"
#include "saver/settings/profile_text.h"

namespace kumoyomi {
namespace {

// A verify that waits until the test lets it go: what a long derivation looks like.
struct GatedVerify {
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::mutex mutex;
  std::vector<std::string> seen;
  PassWordChecker::Verify Fn(std::string right) {
    return [this, right](std::string_view candidate) {
      open.wait();
      std::lock_guard lock(mutex);
      seen.emplace_back(candidate);
      return candidate == right;
    };
  }
};

TEST(PassWordChecker, SubmitNeverWaitsForTheCheck) {
  GatedVerify v;
  PassWordChecker checker(v.Fn("kumo7"));
  checker.Submit("kumo7");  // would hang here if it checked on the caller's thread
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kNone);
  v.gate.set_value();
  checker.WaitIdle();
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kMatched);
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kMatched) << "a match stays";
}

TEST(PassWordChecker, EveryCandidateIsCheckedInOrderOnce) {
  GatedVerify v;
  PassWordChecker checker(v.Fn("right"));
  for (const char* c : {"wrong", "wrong", "right", "later"}) checker.Submit(c);
  v.gate.set_value();
  checker.WaitIdle();
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kMatched);
  // "wrong" twice while the first waited: once; nothing after the match.
  EXPECT_EQ(v.seen.front(), "wrong");
  EXPECT_EQ(v.seen.back(), "right");
  EXPECT_LE(v.seen.size(), 3u);
  checker.Submit("more");
  checker.WaitIdle();
  EXPECT_EQ(v.seen.back(), "right") << "after a match nothing is checked";
}

TEST(PassWordChecker, FailuresAreReportedOncePerTake) {
  GatedVerify v;
  v.gate.set_value();
  PassWordChecker checker(v.Fn("right"));
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kNone);
  checker.Submit("wrong");
  checker.WaitIdle();
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kFailed);
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kNone);
}

TEST(PassWordChecker, GoingAwayWaitsForTheCheckUnderWayAndDropsTheRest) {
  std::atomic<int> checked = 0;
  std::promise<void> started, gate;
  std::shared_future<void> open = gate.get_future().share();
  bool first = true;
  std::thread release;
  {
    PassWordChecker checker([&](std::string_view) {
      if (first) {
        first = false;
        started.set_value();
      }
      open.wait();
      ++checked;
      return false;
    });
    checker.Submit("a");
    checker.Submit("b");
    started.get_future().wait();
    release = std::thread([&] { gate.set_value(); });
  }  // the destructor returns only once "a" is done, and "b" is never checked
  EXPECT_EQ(checked.load(), 1);
  release.join();
}

// A process out of address space for a thread's stack still checks what is typed, on the
// caller's thread. Runs in the death test's child: the limit stays there.
[[noreturn]] void CheckWithoutRoomForAThread() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t room = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (2 << 20);  // less than a stack
  const rlimit limit{room, room};
  setrlimit(RLIMIT_AS, &limit);
  PassWordChecker checker([](std::string_view candidate) { return candidate == "right"; });
  checker.Submit("wrong");
  const bool failed = checker.Take() == PassWordCheckOutcome::kFailed;
  checker.Submit("right");
  std::_Exit(failed && checker.Take() == PassWordCheckOutcome::kMatched ? 0 : 1);
}

TEST(PassWordCheckerDeathTest, WithoutAThreadTheCheckRunsInPlace) {
  EXPECT_EXIT(CheckWithoutRoomForAThread(), testing::ExitedWithCode(0), "");
}

// The real derivation, from a stored entry.
TEST(PassWordChecker, ChecksAStoredPbkdf2Entry) {
  ProfileText ini("[PassWord]\r\nUse=1\r\n");
  const std::array<uint8_t, 16> salt{9};
  StorePassWord(ini, "kumo7", salt, 1000);
  PassWordChecker checker(LoadPassWord(ini));
  checker.Submit("kumo8");
  checker.WaitIdle();
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kFailed);
  checker.Submit("kumo7");
  checker.WaitIdle();
  EXPECT_EQ(checker.Take(), PassWordCheckOutcome::kMatched);
}

}  // namespace
}  // namespace kumoyomi
