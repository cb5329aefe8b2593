// The music walk shared by the show and the settings dialog, over a file system that loops:
// links are listed but not walked into, and a folder reached again by another path (a link
// the listing did not mark) is walked once.
#include "base/music_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"

namespace kumoyomi {
namespace {

// Folders by their real name; a path is resolved one part at a time, so an entry that leads
// to another real folder makes as many paths to it as a walk cares to follow.
class LoopingFiles final : public FolderLister {
 public:
  struct Entry {
    Entry(std::u16string n, bool folder = false, bool link = false, std::u16string to = {})
        : name(std::move(n)), is_folder(folder), is_link(link), target(std::move(to)) {}
    std::u16string name;
    bool is_folder;
    bool is_link;
    std::u16string target;  // a folder entry: the real folder it leads to
  };
  std::map<std::u16string, std::vector<Entry>> folders;
  bool identify = true;
  std::vector<std::string> listed;

  std::vector<FolderEntry> ListFolder(const std::u16string& path) override {
    listed.push_back(Utf16ToUtf8(path));
    std::vector<FolderEntry> out;
    if (listed.size() > 1000) return out;  // a walk that loops ends here, and fails below
    const std::u16string* real = Resolve(path);
    if (!real) return out;
    for (const Entry& e : folders[*real]) out.push_back({e.name, e.is_folder, e.is_link});
    return out;
  }
  std::optional<FolderId> IdentifyFolder(const std::u16string& path) override {
    const std::u16string* real = Resolve(path);
    if (!identify || !real) return std::nullopt;
    uint64_t index = 1;
    for (const auto& [name, entries] : folders) {
      if (name == *real) return FolderId{7, index};
      ++index;
    }
    return std::nullopt;
  }

 private:
  // "R\a\b\" -> the real folder reached from R through a and b.
  const std::u16string* Resolve(const std::u16string& path) {
    size_t start = path.find(u'\\');
    auto it = folders.find(path.substr(0, start));
    if (it == folders.end()) return nullptr;
    const std::u16string* real = &it->first;
    while (start != std::u16string::npos && start + 1 < path.size()) {
      const size_t end = path.find(u'\\', start + 1);
      const std::u16string part = path.substr(start + 1, end - start - 1);
      const Entry* next = nullptr;
      for (const Entry& e : folders[*real])
        if (e.is_folder && e.name == part) next = &e;
      if (!next) return nullptr;
      real = &folders.find(next->target)->first;
      start = end;
    }
    return real;
  }
};

using E = LoopingFiles::Entry;

std::vector<std::string> Walk(LoopingFiles& files, const std::u16string& root, size_t stop_after = 0) {
  std::vector<std::string> found;
  WalkMusicTree(files, root, [&](const std::u16string& piece) {
    found.push_back(Utf16ToUtf8(piece));
    return stop_after == 0 || found.size() < stop_after;
  });
  return found;
}

TEST(MusicTree, AFolderThatLoopsIsWalkedOnce) {
  struct Case {
    const char* name;
    std::map<std::u16string, std::vector<E>> folders;
    bool identify;
    std::vector<std::string> found, listed;
  };
  const Case cases[] = {
      {"a junction back to the parent is listed, not walked",
       {{u"M", {{u"a.mp3"}, {u"back", true, true, u"M"}, {u"sub", true, false, u"S"}}},
        {u"S", {{u"b.mid"}, {u"up", true, true, u"M"}}}},
       true,
       {"M\\a.mp3", "M\\sub\\b.mid"},
       {"M\\", "M\\sub\\"}},
      {"a link the listing does not mark: the same folder is not walked twice",
       {{u"M", {{u"a.mp3"}, {u"back", true, false, u"M"}, {u"sub", true, false, u"S"}}},
        {u"S", {{u"b.mid"}, {u"up", true, false, u"M"}}}},
       true,
       {"M\\a.mp3", "M\\sub\\b.mid"},
       {"M\\", "M\\sub\\"}},
      {"two ways into one folder: its songs once, by the first way",
       {{u"M", {{u"x", true, false, u"S"}, {u"y", true, false, u"S"}, {u"z.mp3"}}}, {u"S", {{u"s.mp3"}}}},
       true,
       {"M\\x\\s.mp3", "M\\z.mp3"},
       {"M\\", "M\\x\\"}},
      {"no identity: marked links still end the loop",
       {{u"M", {{u"a.mp3"}, {u"back", true, true, u"M"}}}},
       false,
       {"M\\a.mp3"},
       {"M\\"}},
      {"depth first, in the listing's order, exact extensions",
       {{u"M", {{u"a.mid"}, {u"sub", true, false, u"S"}, {u"SONG.MID"}, {u"z.mp3"}}},
        {u"S", {{u"b.mp3"}, {u"c.Mp3"}, {u"deeper", true, false, u"D"}}},
        {u"D", {{u"d.mid"}}}},
       true,
       {"M\\a.mid", "M\\sub\\b.mp3", "M\\sub\\deeper\\d.mid", "M\\z.mp3"},
       {"M\\", "M\\sub\\", "M\\sub\\deeper\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopingFiles files;
    files.folders = c.folders;
    files.identify = c.identify;
    EXPECT_EQ(Walk(files, u"M"), c.found);
    EXPECT_EQ(files.listed, c.listed);
  }
}

TEST(MusicTree, TheWalkEndsWhenAskedTo) {
  LoopingFiles files;
  files.folders = {{u"M", {{u"sub", true, false, u"S"}, {u"z.mp3"}}}, {u"S", {{u"a.mid"}, {u"b.mid"}}}};
  EXPECT_EQ(Walk(files, u"M\\", 1), std::vector<std::string>{"M\\sub\\a.mid"});
  EXPECT_EQ(files.listed, (std::vector<std::string>{"M\\", "M\\sub\\"}));
}

// Stopped while a folder is being listed (the user gave up on a share asleep): that listing
// answers as it may, and nothing further is listed or identified.
TEST(MusicTree, AStoppedListerListsNothingMore) {
  LoopingFiles files;
  files.folders = {{u"M", {{u"sub", true, false, u"S"}, {u"other", true, false, u"O"}}},
                   {u"S", {{u"deeper", true, false, u"D"}}},
                   {u"D", {{u"a.mid"}}},
                   {u"O", {{u"b.mid"}}}};
  std::atomic<bool> stop{false};
  class StopWhenListing final : public FolderLister {
   public:
    StopWhenListing(LoopingFiles& files, std::atomic<bool>& stop) : files_(files), stop_(stop) {}
    std::vector<FolderEntry> ListFolder(const std::u16string& folder) override {
      if (folder == u"M\\sub\\") stop_ = true;
      return files_.ListFolder(folder);
    }
    std::optional<FolderId> IdentifyFolder(const std::u16string& folder) override { return files_.IdentifyFolder(folder); }

   private:
    LoopingFiles& files_;
    std::atomic<bool>& stop_;
  } stopping(files, stop);
  StoppableLister lister(stopping, stop);
  bool found = false;
  WalkMusicTree(lister, u"M", [&](const std::u16string&) { return !(found = true); });
  EXPECT_FALSE(found);
  EXPECT_EQ(files.listed, (std::vector<std::string>{"M\\", "M\\sub\\"}));
}

}  // namespace
}  // namespace kumoyomi
