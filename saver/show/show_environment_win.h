#pragma once
// What a run of the show takes from its environment: KUMOYOMI_TRACE names the file of its
// event lines, KUMOYOMI_SEED its seed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "saver/show/show.h"

namespace kumoyomi {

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

// The trace file KUMOYOMI_TRACE names; null when none is named or it cannot be made.
std::unique_ptr<FileTrace> OpenTraceFromEnvironment();

// KUMOYOMI_SEED (decimal) replaces the clock seed, so that a run can be repeated: a test, or
// `kumoyomi simulate --seed N` beside the real program.
std::optional<uint64_t> SeedFromEnvironment();

}  // namespace kumoyomi
