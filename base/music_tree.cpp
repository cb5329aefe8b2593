/*
 * Walks a folder tree and hands each music file's full path to a callback. Walk recurses through
 * Folder, asking the lister for entries and identities; a false from the callback passes up
 * through every level and ends the walk. One set of visited identities serves the whole walk.
 */
#include "base/music_tree.h"

#include <set>

namespace kumoyomi {
namespace {

class Walk {
 public:
  Walk(FolderLister& lister, const std::function<bool(const std::u16string&)>& found)
      : lister_(lister), found_(found) {}

  bool Folder(std::u16string folder) {
    // Entry names are appended directly to folder, so the separator must be there.
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    // The same folder by another path (a link the listing did not show as one) is skipped.
    if (std::optional<FolderId> id = lister_.IdentifyFolder(folder); id && !seen_.insert(*id).second) return true;
    for (const FolderEntry& entry : lister_.ListFolder(folder)) {
      if (entry.is_folder) {
        if (entry.is_link || entry.name == u"." || entry.name == u"..") continue;
        if (!Folder(folder + entry.name)) return false;
      } else if (IsMusicFileName(entry.name) && !found_(folder + entry.name)) {
        return false;
      }
    }
    return true;
  }

 private:
  // Both references must outlive the Walk, which lives for one WalkMusicTree call.
  FolderLister& lister_;
  const std::function<bool(const std::u16string&)>& found_;
  std::set<FolderId> seen_;
};

}  // namespace

std::u16string_view FileExtension(std::u16string_view path) {
  // Stopping at separators too keeps a folder's dot out: "a.b\song" has no extension.
  const size_t at = path.find_last_of(u"\\:.");
  if (at == std::u16string_view::npos || path[at] != u'.') return {};
  return path.substr(at);
}

bool IsMusicFileName(std::u16string_view name) {
  const std::u16string_view ext = FileExtension(name);
  return ext == u".mid" || ext == u".mp3";
}

bool WalkMusicTree(FolderLister& lister, const std::u16string& folder,
                   const std::function<bool(const std::u16string&)>& found) {
  return Walk(lister, found).Folder(folder);
}

}  // namespace kumoyomi
