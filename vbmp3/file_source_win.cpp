/*
 * Serves a disk file as a Source through Win32 handles. open_file passes the handle to a
 * FileSource, which closes it; pos_ follows successful reads and seeks, and size_ stays as it was
 * at opening.
 */
#include <windows.h>

#include "vbmp3/source.h"

namespace vbmp3 {
namespace {

class FileSource final : public Source {
 public:
  FileSource(HANDLE h, std::int64_t size) : h_(h), size_(size) {}
  ~FileSource() override { CloseHandle(h_); }
  std::int64_t read(void* buf, std::size_t n) override {
    // ReadFile counts in 32 bits: a plain cast would turn 4 GiB into 0, which looks like the end.
    // Callers may therefore get less than they asked for.
    DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    DWORD got = 0;
    if (!ReadFile(h_, buf, want, &got, nullptr)) return -1;
    pos_ += got;
    return got;
  }
  bool seek(std::int64_t pos) override {
    LARGE_INTEGER to;
    to.QuadPart = pos;
    if (pos < 0 || !SetFilePointerEx(h_, to, nullptr, FILE_BEGIN)) return false;
    pos_ = pos;
    return true;
  }
  std::int64_t tell() const override { return pos_; }
  std::int64_t size() const override { return size_; }

 private:
  HANDLE h_;
  std::int64_t size_;
  std::int64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<Source> open_file(const wchar_t* path) {
  if (!path || !*path) return nullptr;
  // Others may write, rename or delete the file meanwhile: music folders belong to the user.
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  // Pipes and consoles can be opened by name too, but have no seekable contents.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    return nullptr;
  }
  return std::make_unique<FileSource>(h, size.QuadPart);
}

}  // namespace vbmp3
