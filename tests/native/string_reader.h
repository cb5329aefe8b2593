#pragma once
// A file's bytes in memory, read as the installer reads a file it holds open.
#include <algorithm>
#include <string>

#include "setup/setup_form.h"

namespace kumoyomi::setup {

class StringReader : public ReadableFile {
 public:
  explicit StringReader(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<size_t> Read(uint8_t* into, size_t n) override {
    n = std::min(n, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, into);
    at_ += n;
    return n;
  }
  uint64_t Size() override { return bytes_.size(); }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

}  // namespace kumoyomi::setup
