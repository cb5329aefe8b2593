// Where the decoder's bytes come from: a file (per platform) or a memory buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vbmp3 {

class Source {
 public:
  virtual ~Source() = default;
  // Bytes read into buf (0 at the end), or -1 on a read error.
  virtual std::int64_t read(void* buf, std::size_t n) = 0;
  // Moves to an absolute position; false when it cannot.
  virtual bool seek(std::int64_t pos) = 0;
  virtual std::int64_t tell() const = 0;
  // Total size in bytes, or -1 when unknown.
  virtual std::int64_t size() const = 0;
};

class MemorySource final : public Source {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::int64_t read(void* buf, std::size_t n) override;
  bool seek(std::int64_t pos) override;
  std::int64_t tell() const override { return static_cast<std::int64_t>(pos_); }
  std::int64_t size() const override { return static_cast<std::int64_t>(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A regular file opened for reading with every kind of sharing; nullptr when it cannot be
// opened or is not a file on disk (a device or pipe could block or never end).
#ifdef _WIN32
std::unique_ptr<Source> open_file(const wchar_t* path);
#else
std::unique_ptr<Source> open_file(const char* path);
#endif

}  // namespace vbmp3
