/*
 * Serves a regular file as a Source through POSIX descriptors. open_file hands the descriptor to a
 * FileSource, which closes it; the position is tracked in step with reads and seeks, so tell needs
 * no system call.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vbmp3/source.h"

namespace vbmp3 {
namespace {

class FileSource final : public Source {
 public:
  FileSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  std::int64_t read(void* buf, std::size_t n) override {
    ssize_t r = ::read(fd_, buf, n);
    if (r < 0) return -1;
    pos_ += r;
    return r;
  }
  bool seek(std::int64_t pos) override {
    if (pos < 0 || ::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) return false;
    pos_ = pos;
    return true;
  }
  std::int64_t tell() const override { return pos_; }
  std::int64_t size() const override { return size_; }

 private:
  int fd_;
  std::int64_t size_;
  std::int64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<Source> open_file(const char* path) {
  if (!path) return nullptr;
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the S_ISREG test then
  // refuses it.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, static_cast<std::int64_t>(st.st_size));
}

}  // namespace vbmp3
