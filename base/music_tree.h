#pragma once
// The walk over a music folder tree that the show's FindMusicFiles and the settings dialog's
// SearchMusicFile share: depth first, in the order the file system lists the entries, with
// extensions compared exactly. A folder that loops (a junction or symbolic link back to a
// parent) is never walked twice.
#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kumoyomi {

struct FolderEntry {
  std::u16string name;
  bool is_folder = false;
  // A link to somewhere else (junction, symbolic link): listed, never walked into.
  bool is_link = false;
};

// What tells one folder from every other: volume serial and file index on Windows.
struct FolderId {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FolderId&) const = default;
};

class FolderLister {
 public:
  virtual ~FolderLister() = default;
  // Every entry of folder (which ends in "\"), "." and ".." included where the file system
  // gives them, in the order it gives them; nothing when the folder cannot be listed.
  virtual std::vector<FolderEntry> ListFolder(const std::u16string& folder) = 0;
  // The folder's identity; nothing when it cannot be told (the walk then relies on links).
  virtual std::optional<FolderId> IdentifyFolder(const std::u16string&) { return std::nullopt; }
};

// Lists through another lister until stop is set, then nothing: a walk through it ends at the
// next folder it would list (one it is listing now must answer first).
class StoppableLister final : public FolderLister {
 public:
  StoppableLister(FolderLister& lister, const std::atomic<bool>& stop) : lister_(lister), stop_(stop) {}
  std::vector<FolderEntry> ListFolder(const std::u16string& folder) override {
    return stop_ ? std::vector<FolderEntry>{} : lister_.ListFolder(folder);
  }
  std::optional<FolderId> IdentifyFolder(const std::u16string& folder) override {
    return stop_ ? std::nullopt : lister_.IdentifyFolder(folder);
  }

 private:
  FolderLister& lister_;
  const std::atomic<bool>& stop_;
};

// The extension of a file name or path, from the last "." of its last part on (empty when
// there is none).
std::u16string_view FileExtension(std::u16string_view path);
// A piece of music by its name: the extension is exactly ".mid" or ".mp3" (case counts, so
// "SONG.MID" is not one).
bool IsMusicFileName(std::u16string_view name);

// Calls found with the full path of every piece under folder, subfolders first as they come;
// found returns false to end the walk. False when found ended it.
bool WalkMusicTree(FolderLister& lister, const std::u16string& folder,
                   const std::function<bool(const std::u16string&)>& found);

}  // namespace kumoyomi
