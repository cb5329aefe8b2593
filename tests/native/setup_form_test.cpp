// The installer's steps on a real folder tree: C:\ of the Windows paths is a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "base/sha256.h"
#include "base/text.h"
#include "setup/setup_form.h"
#include "tests/native/string_reader.h"

namespace kumoyomi::setup {
namespace {

namespace fs = std::filesystem;

// Ends in a backslash because Dist() and the installer append names directly; the three folders
// below have none, and In() adds it.
constexpr char16_t kDist[] = u"C:\\配布\\";
constexpr char16_t kWin[] = u"C:\\WINDOWS";
constexpr char16_t kData[] = u"C:\\WINDOWS\\KumoyomiSaverData";
constexpr char16_t kSettings[] = u"C:\\MarlinBenchWorks\\KumoyomiSaverData";

// Builds the smallest image the machine check needs: "MZ", the header offset 0x80 at 0x3C, the
// signature at 0x80 and the machine at 0x84, low byte first. 0x8664 is stored as 0x64, 0x86.
std::string Pe(uint16_t machine) {
  std::string b(0x200, '\0');
  b[0] = 'M', b[1] = 'Z', b[0x3C] = char(0x80);
  // The length 4 is passed because the signature holds two null bytes, at which a plain C string
  // would end.
  b.replace(0x80, 4, std::string("PE\0\0", 4));
  b[0x84] = char(machine & 0xFF), b[0x85] = char(machine >> 8);
  return b;
}
// The text after the header tells the images apart. kDll64 and kNewDll are both x86-64, so only
// the ending shows whether an installed library was kept or replaced.
const std::string kDll64 = Pe(0x8664) + "64-bit";
const std::string kDll32 = Pe(0x014C) + "32-bit";
const std::string kNewDll = Pe(0x8664) + "shipped";

// The file system calls on a temporary tree, with destinations that refuse a copy.
class TreeFileSystem : public SetupFileSystem {
 public:
  TreeFileSystem() {
    // A random number in the name keeps test processes that run at the same time out of each
    // other's tree.
    root_ = fs::temp_directory_path() / ("kumoyomi_setup_test_" + std::to_string(std::random_device()()));
    fs::create_directories(root_);
  }
  ~TreeFileSystem() override { fs::remove_all(root_); }

  // Maps a Windows path into the tree: C:\WINDOWS\VBMP3.dll becomes root_/C/WINDOWS/VBMP3.dll.
  // Each part is converted to UTF-8 separately. Paths on another drive fail the expectation, so
  // tests have to stay on C:.
  fs::path Local(std::u16string_view windows_path) const {
    std::u16string p(windows_path);
    EXPECT_EQ(p.substr(0, 3), u"C:\\");
    fs::path out = root_ / "C";
    size_t at = 3;
    while (at < p.size()) {
      size_t end = p.find(u'\\', at);
      if (end == std::u16string::npos) end = p.size();
      // Skips empty parts, so a trailing or doubled backslash, as at the end of kDist, adds
      // nothing to the path.
      if (end > at) out /= Utf16ToUtf8(p.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  // Used to arrange a tree: it makes missing parents and overwrites, and it ignores the marks for
  // links and refused paths that the overridden calls obey.
  void Write(std::u16string_view path, const std::string& bytes) {
    fs::create_directories(Local(path).parent_path());
    std::ofstream(Local(path), std::ios::binary) << bytes;
  }
  // Looks straight at the tree, also behind a path marked as a link, so a test can prove that the
  // content there was left alone. A file that does not open gives std::nullopt, unlike an empty
  // one.
  std::optional<std::string> Read(std::u16string_view path) const {
    std::ifstream in(Local(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(std::u16string_view path) const { return fs::exists(Local(path)); }
  // Every file under C:\, as Windows-style relative paths.
  std::set<std::string> AllFiles() const {
    // Entries are relative to root_, not to its C folder, so they begin with "C"; the tests match
    // prefixes such as "C/WINDOWS".
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root_))
      if (e.is_regular_file()) out.insert(fs::relative(e.path(), root_).string());
    return out;
  }

  // A path marked as a link counts as no directory, although a real folder stands there in the
  // tree.
  bool DirectoryExists(const std::u16string& path) override {
    return !links.count(path) && fs::is_directory(Local(path));
  }
  // Judges by the error code, because create_directories returns false for a folder that exists
  // already, and that is a success here. It leaves no entry in secured.
  bool CreateDirectories(const std::u16string& path) override {
    std::error_code ec;
    fs::create_directories(Local(path), ec);
    return !ec;
  }
  // The link mark is tested first, as a marked path is usually a real folder in the tree too. A
  // plain file at the path is also reported as kLink, so the caller never takes it for a folder.
  // Every path asked for is recorded in order.
  FolderState OpenFolder(const std::u16string& path) override {
    opened_folders.push_back(path);
    if (links.count(path)) return FolderState::kLink;
    if (!fs::exists(Local(path))) return FolderState::kMissing;
    if (!fs::is_directory(Local(path))) return FolderState::kLink;
    return foreign.count(path) ? FolderState::kForeignOwner : FolderState::kOurs;
  }
  bool CreateFolder(const std::u16string& path, FolderAccess access) override {
    std::error_code ec;
    // create_directories returns true only when it made something, so a folder that exists already
    // is a failure here, unlike in CreateDirectories. The access is recorded only after success.
    if (refused.count(path) || !fs::create_directories(Local(path), ec)) return Failed(FileError::kDenied);
    secured[path] = access;
    return true;
  }
  bool SecureFolder(const std::u16string& path, FolderAccess access) override {
    if (unsecurable.count(path)) return Failed(FileError::kDenied);
    secured[path] = access;
    // Setting owner and rights makes the folder ours, so a later OpenFolder on it answers kOurs.
    foreign.erase(path);
    return true;
  }
  bool FileExists(const std::u16string& path) override {
    return !links.count(path) && fs::is_regular_file(Local(path));
  }
  bool IsLink(const std::u16string& path) override { return links.count(path) > 0; }

  // A source as it was when opened: a swap of the path afterwards does not reach it.
  class Reader : public ReadableFile {
   public:
    // size_ is taken from the member bytes_, not from the parameter, which has been moved from.
    // This relies on bytes_ being declared before size_, as members are initialised in that order.
    Reader(std::string bytes, size_t break_at, bool silently)
        : bytes_(std::move(bytes)), size_(bytes_.size()), break_at_(break_at), silently_(silently) {}
    // Gives out bytes up to break_at_, then fails or claims the end. A 10-byte source breaking at
    // 5 returns 5 bytes, then std::nullopt, or 0 when silent. With break_at_ equal to the size the
    // first test never holds, and the end is an ordinary 0.
    std::optional<size_t> Read(uint8_t* into, size_t n) override {
      if (at_ >= break_at_ && at_ < size_) {
        if (!silently_) return std::nullopt;
        return 0;  // the end, early, as Wine's reads of some files say
      }
      n = std::min({n, bytes_.size() - at_, break_at_ - at_});
      std::copy_n(bytes_.data() + at_, n, into);
      at_ += n;
      return n;
    }
    // Stays the full size even when the reads stop early; comparing it with the bytes received is
    // how a silent short read can be noticed.
    uint64_t Size() override { return size_; }

   private:
    std::string bytes_;
    size_t size_, at_ = 0, break_at_;
    bool silently_;
  };
  std::unique_ptr<ReadableFile> OpenToRead(const std::u16string& path) override {
    // Counted before any check, so attempts that fail count as well.
    ++opens[path];
    // The comma expression records the error through Failed(), drops its false and returns the
    // null pointer.
    if (links.count(path)) return Failed(FileError::kLink), nullptr;
    const std::optional<std::string> bytes = fs::is_regular_file(Local(path)) ? Read(path) : std::nullopt;
    if (!bytes) return Failed(FileError::kNotFound), nullptr;
    // Remembered until the next CreateNew, which pairs the two paths into one entry of copies.
    pending_source_ = path;
    // Takes the bytes at this moment. A marked source breaks at half its size, and only cut_short
    // makes the break silent.
    auto reader = std::make_unique<Reader>(*bytes, fail_part_way.count(path) || cut_short.count(path)
                                                       ? bytes->size() / 2 : bytes->size(),
                                           cut_short.count(path) > 0);
    // Has to come after the reader holds its bytes: the caller then reads the old content while
    // the path already shows the new one.
    if (auto it = swap_after_open.find(path); it != swap_after_open.end()) Write(path, it->second);
    return reader;
  }
  class Writer : public WritableFile {
   public:
    Writer(TreeFileSystem& tree, std::u16string path, bool full) : tree_(tree), path_(std::move(path)), full_(full) {}
    // Opens the file in append mode for each block, so blocks add up and are on disk when the call
    // returns. With full_ set the first write fails already, leaving the empty file that CreateNew
    // made for the caller to clear away.
    bool Write(const uint8_t* bytes, size_t n) override {
      if (full_) return tree_.Failed(FileError::kDiskFull);
      std::ofstream(tree_.Local(path_), std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(bytes), n);
      return true;
    }
    bool Commit() override { return true; }

   private:
    TreeFileSystem& tree_;
    std::u16string path_;
    bool full_;
  };
  // Creates only a file that is not there yet; anything present is refused as kLink. A temporary
  // left by an interrupted run therefore has to be deleted before a new copy can use its name.
  std::unique_ptr<WritableFile> CreateNew(const std::u16string& path) override {
    if (links.count(path) || fs::exists(Local(path))) return Failed(FileError::kLink), nullptr;
    if (!fs::is_directory(Local(path).parent_path())) return Failed(FileError::kNotFound), nullptr;
    std::ofstream(Local(path), std::ios::binary);
    // A file made without a source from OpenToRead, such as the installer's copy of itself from
    // OpenSelf, is not recorded. Clearing the source keeps it from being paired with a later file.
    if (!pending_source_.empty()) copies.push_back({pending_source_, path});
    pending_source_.clear();
    // Tests mark the final destination, but path is the temporary beside it. TemporaryNameFor(u"")
    // yields the bare suffix, whose length is cut off the end to get the destination back.
    const bool full = disk_full.count(path.substr(0, path.size() - TemporaryNameFor(u"").size())) > 0;
    return std::make_unique<Writer>(*this, path, full);
  }
  // Checks links, then refusal, then use, and that order settles which error is reported when
  // several marks apply. The rename overwrites an existing destination, which is how a finished
  // temporary takes the old file's place.
  bool Replace(const std::u16string& from, const std::u16string& to) override {
    if (links.count(from) || links.count(to)) return Failed(FileError::kLink);
    if (refused.count(to)) return Failed(FileError::kDenied);
    // A destination in use always blocks the call; a source in use does so only with
    // no_rename_in_use.
    if (in_use.count(to) || (in_use.count(from) && no_rename_in_use)) return Failed(FileError::kInUse);
    std::error_code ec;
    fs::rename(Local(from), Local(to), ec);
    // The in-use mark moves along with the file, so deleting it under its new name still fails
    // with kInUse.
    if (!ec && in_use.erase(from)) in_use.insert(to);  // a running program may be renamed
    return !ec || Failed(FileError::kNotFound);
  }
  bool Delete(const std::u16string& path) override {
    if (links.count(path)) return Failed(FileError::kLink);
    if (in_use.count(path)) return Failed(FileError::kInUse);
    return fs::remove(Local(path)) || Failed(FileError::kNotFound);
  }
  // Only notes the path. The file stays in the tree, so removal tests expect it to be there still,
  // under the name recorded here.
  bool DeleteAtRestart(const std::u16string& path) override {
    if (no_restart_delete || links.count(path)) return Failed(FileError::kDenied);
    at_restart.push_back(path);
    return true;
  }
  // is_empty sets ec for a missing folder and returns false, so a folder that is missing, filled
  // or a link gives false. None of these touches last_error.
  bool DeleteEmptyFolder(const std::u16string& path) override {
    std::error_code ec;
    return !links.count(path) && fs::is_empty(Local(path), ec) && fs::remove(Local(path), ec);
  }
  std::optional<uint64_t> FileSize(const std::u16string& path) override {
    std::error_code ec;
    const auto n = fs::file_size(Local(path), ec);
    return ec ? std::nullopt : std::optional<uint64_t>(n);
  }
  // A missing file yields an empty vector, the same as an empty file.
  std::vector<uint8_t> ReadHead(const std::u16string& path, size_t max_bytes) override {
    const auto bytes = Read(path).value_or("");
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(bytes.size(), max_bytes));
  }
  FileError LastError() override { return last_error; }
  // Returns false, so a caller can write "return ok || Failed(e)" or return it directly. A later
  // success does not reset last_error; it has meaning only right after a failed call.
  bool Failed(FileError e) {
    last_error = e;
    return false;
  }

  struct CopyCall {
    std::u16string from, to;
    // The defaulted comparison lets a test compare the whole recorded sequence with an expected
    // one, order included.
    bool operator==(const CopyCall&) const = default;
  };
  std::vector<CopyCall> copies;
  std::set<std::u16string> refused;        // destinations (and folders) that cannot be replaced or made
  std::set<std::u16string> fail_part_way;  // sources whose reading breaks off
  std::set<std::u16string> cut_short;      // ... with the read saying it reached the end
  std::set<std::u16string> disk_full;      // destinations whose copy fills the disk
  std::set<std::u16string> in_use;         // files that cannot be deleted or replaced now
  std::set<std::u16string> links;          // reparse points: no call may go through them
  std::set<std::u16string> foreign;        // folders another account owns
  std::set<std::u16string> unsecurable;    // folders whose owner and rights cannot be set
  std::map<std::u16string, std::string> swap_after_open;  // what a user puts at a path once it is open
  std::map<std::u16string, FolderAccess> secured;
  std::map<std::u16string, int> opens;
  std::vector<std::u16string> opened_folders;
  bool no_restart_delete = false;
  bool no_rename_in_use = false;
  std::vector<std::u16string> at_restart;
  FileError last_error = FileError::kNone;

 private:
  fs::path root_;
  // Source of the copy under way: set by OpenToRead, used and cleared by CreateNew, empty in
  // between.
  std::u16string pending_source_;
};

// Stands in for the desktop, the registry and the messages: what the installer shows or starts is
// recorded, and the answers it gets come from fields a test sets beforehand.
class RecordingSystem : public SetupSystem {
 public:
  std::u16string WindowsDirectory() override { return kWin; }
  std::u16string SelfPath() override { return self; }
  // A null result is what the installer gets when its own file is not the expected one; the
  // attempt is counted either way.
  std::unique_ptr<ReadableFile> OpenSelf() override {
    ++self_opens;
    return self_bytes ? std::make_unique<StringReader>(*self_bytes) : nullptr;
  }
  void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
  bool ShowError(const std::u16string& text, bool retry) override {
    errors.push_back(text);
    retries_offered.push_back(retry);
    // Says yes only if a retry was offered and one is left; the short circuit leaves the count
    // alone when none was offered. before_retry runs just before the answer, as the moment when
    // the user puts the cause right.
    return retry && retries_left-- > 0 && (before_retry ? (before_retry(), true) : true);
  }
  bool ShowInstalledMessage(const std::u16string& text) override {
    messages.push_back(text);
    return open_settings;
  }
  RemovalAnswer ConfirmRemoval() override {
    ++confirmations;
    return answer;
  }
  // Records the request even when desktop_shell is false, so opened lists attempts, not successes.
  // RunAsUser does the same with started.
  bool OpenDocument(const std::u16string& path) override {
    opened.push_back(path);
    return desktop_shell;
  }
  bool RunAsUser(const std::u16string& program, const std::u16string& parameters) override {
    started.push_back(program + u" " + parameters);
    return desktop_shell;
  }
  void CloseWindow() override { ++closed; }
  // Replaces the whole entry, so values of an earlier installation do not survive. A refusal
  // leaves the earlier entry as it was.
  bool WriteUninstallEntry(const std::vector<RegistryValue>& values) override {
    if (registry_refused) return false;
    entry = values;
    return true;
  }
  // Gives std::nullopt for a missing entry, a missing name or a value that is text. The installer
  // reads InstalledVBMP3 this way to learn who owns the library.
  std::optional<uint32_t> ReadUninstallNumber(const std::u16string& name) override {
    for (const RegistryValue& v : entry.value_or(std::vector<RegistryValue>{}))
      if (v.name == name && std::holds_alternative<uint32_t>(v.value)) return std::get<uint32_t>(v.value);
    return std::nullopt;
  }
  // Succeeds also when there is no entry, so a second removal is no failure.
  bool DeleteUninstallEntry() override {
    if (registry_refused) return false;
    entry.reset();
    return true;
  }
  std::u16string CurrentScreenSaver() override { return screen_saver; }
  bool ClearScreenSaver() override {
    screen_saver.clear();
    return true;
  }
  // Keeps one element per call, so a test can tell a run that wrote an empty log from one that
  // wrote none.
  void WriteLog(const std::vector<std::u16string>& lines) override { logs.push_back(lines); }

  std::u16string self = std::u16string(kDist) + u"KumoyomiSaverSetUp.exe";
  std::optional<std::string> self_bytes = "new setup";  // std::nullopt: the file held is not the program's
  int self_opens = 0;
  bool desktop_shell = true;
  int retries_left = 0;
  std::function<void()> before_retry;
  std::vector<std::u16string> errors;
  std::vector<bool> retries_offered;
  bool open_settings = false;
  // The first value agrees to the removal, the second is the tick that also removes the user's
  // files.
  RemovalAnswer answer{true, false};
  int confirmations = 0;
  bool registry_refused = false;
  std::optional<std::vector<RegistryValue>> entry;
  std::u16string screen_saver;
  std::vector<std::u16string> messages, opened, started;
  std::vector<std::vector<std::u16string>> logs;
  int closed = 0;
};

std::u16string Dist(std::u16string_view name) { return kDist + std::u16string(name); }
std::u16string In(std::u16string_view dir, std::u16string_view name) {
  return std::u16string(dir) + u"\\" + std::u16string(name);
}

// The distribution as it ships, each file holding its own name (the library a real image).
void LayOutDistribution(TreeFileSystem& tree, bool with_saver = true, bool with_dll = true) {
  // Each content names its source, so a file copied to the wrong place shows up in a comparison.
  // These strings are hashed again in ShippedTable, and a change here must be made there too.
  for (auto name : {u"KumoyomiSaverData\\hit.wav", u"KumoyomiSaverData\\seikai.wav", u"KumoyomiSaverData\\data.qda",
                    u"KumoyomiSaverData\\data_large.qda", u"KumoyomiSaverData\\追加問題.txt", u"ReadMe.txt"})
    tree.Write(Dist(name), "new " + Utf16ToUtf8(name));
  // The library needs a real header because the installer examines the machine of an image; the
  // other files can be plain text.
  if (with_dll) tree.Write(Dist(u"VBMP3.dll"), kNewDll);
  if (with_saver) tree.Write(Dist(u"くもよみセーバー.scr"), "new saver");
  tree.Write(Dist(u"KumoyomiSaverSetUp.exe"), "new setup");
}

std::array<uint8_t, 32> DigestOf(const std::string& bytes) {
  return Sha256({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// The digests the build records of that distribution: one for every source of the copy table,
// as the dist step makes them.
std::span<const ShippedDigest> ShippedTable() {
  // Cuts the distribution folder off each source, so C:\配布\KumoyomiSaverData\hit.wav is listed as
  // KumoyomiSaverData\hit.wav. Both statics are built once, on the first call.
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> n;
    for (const InstallCopy& c : InstallCopies(kDist, kWin, kSettings))
      n.push_back(c.from.substr(std::u16string_view(kDist).size()));
    return n;
  }();
  static const std::vector<ShippedDigest> table = [] {
    std::vector<ShippedDigest> t;
    // The digest has to belong to exactly the bytes LayOutDistribution writes: two special
    // contents, and "new " plus the name for the rest. With any difference the installer refuses
    // that file.
    for (const std::u16string& name : names)
      t.push_back({name, DigestOf(name == u"VBMP3.dll"              ? kNewDll
                                  : name == u"くもよみセーバー.scr" ? std::string("new saver")
                                                                    : "new " + Utf16ToUtf8(name))});
    return t;
  }();
  // The span points into a static vector, so it stays valid for every form built over it.
  return table;
}

// An installation of the current layout, every file of it "old".
void LayOutInstallation(TreeFileSystem& tree, const std::string& dll = kDll64) {
  // Lays out files only. There is no registry entry and no copy of the installer, so a test that
  // depends on InstalledVBMP3 has to set it.
  for (auto name : {u"hit.wav", u"seikai.wav", u"data.qda", u"data_large.qda", u"ReadMe.txt"})
    tree.Write(In(kData, name), "old");
  tree.Write(In(kSettings, u"追加問題.txt"), "my idioms");
  tree.Write(In(kSettings, u"settei.ini"), "my settings");
  tree.Write(In(kWin, u"VBMP3.dll"), dll);
  tree.Write(In(kWin, u"くもよみセーバー.scr"), "old saver");
}

// Content of a file from the data folder of the distribution; the folder name belongs to the text
// because LayOutDistribution writes the whole relative name.
std::string Shipped(std::u16string_view name) { return "new KumoyomiSaverData\\" + Utf16ToUtf8(name); }

// One row of InstallCases: arrange builds the tree, the marks are set after it, and files lists
// what must be there once the button has been clicked.
struct Case {
  const char* name;
  void (*arrange)(TreeFileSystem&);
  std::vector<std::u16string> refused;
  // Expected content of files afterwards; std::nullopt: the file does not exist.
  std::map<std::u16string, std::optional<std::string>> files;
  bool installed;  // the success message (and the help text opened), or the failure message
  std::vector<std::u16string> broken = {};  // sources whose copy breaks off part way
  bool broken_silently = false;             // ... with the copy reporting success
};

const std::u16string kSetupCopyPath = In(kData, u"KumoyomiSaverSetUp.exe");

// The base for the expected results. settei.ini is listed as missing because the distribution has
// none; the installer must not invent one.
const std::map<std::u16string, std::optional<std::string>> kFreshInstall = {
    {In(kData, u"hit.wav"), Shipped(u"hit.wav")},
    {In(kData, u"seikai.wav"), Shipped(u"seikai.wav")},
    {In(kData, u"data.qda"), Shipped(u"data.qda")},
    {In(kData, u"data_large.qda"), Shipped(u"data_large.qda")},
    {In(kData, u"ReadMe.txt"), "new ReadMe.txt"},
    {In(kSettings, u"追加問題.txt"), Shipped(u"追加問題.txt")},
    {In(kSettings, u"settei.ini"), std::nullopt},
    {In(kWin, u"VBMP3.dll"), kNewDll},
    {In(kWin, u"くもよみセーバー.scr"), "new saver"},
    {In(kData, u"KumoyomiSaverSetUp.exe"), "new setup"},
};

using Change = std::pair<std::u16string, std::optional<std::string>>;

// Copies the fresh result and overwrites or adds the given paths, so a row states only how it
// differs. It needs at least one change, since an empty braced list gives the loop no type to work
// with.
template <typename... Changes>
std::map<std::u16string, std::optional<std::string>> FreshWith(Changes... changes) {
  auto m = kFreshInstall;
  for (const Change& c : {Change(changes)...}) m[c.first] = c.second;
  return m;
}

// In these rows a failure does not stop the other copies. The installer's own copy is still
// expected when a new saver is refused over an old one, but not when the Windows folder ends up
// with no saver at all. Idioms and settings already in the settings folder survive every row.
const Case kCases[] = {
    {"first installation", [](TreeFileSystem& t) { LayOutDistribution(t); }, {}, kFreshInstall, true},
    {"reinstallation keeps idioms, settings and the 64-bit library",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}),
     true},
    {"a 32-bit library of an earlier installation is replaced",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t, kDll32); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"}),
     true},
    {"a library that is no Windows image is replaced",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t, "MZ"); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"}),
     true},
    {"without a library to ship, a 32-bit one stays",
     [](TreeFileSystem& t) { LayOutDistribution(t, true, false), LayOutInstallation(t, kDll32); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll32}),
     true},
    {"without a library to ship, the rest installs",
     [](TreeFileSystem& t) { LayOutDistribution(t, true, false); }, {},
     FreshWith(Change{In(kWin, u"VBMP3.dll"), std::nullopt}), true},
    {"an earlier layout moves into the new settings folder",
     [](TreeFileSystem& t) {
       // The user's files lie in the data folder under Windows and there is no settings folder
       // yet, which is the condition for moving them. Afterwards the old places must be empty.
       LayOutDistribution(t);
       t.Write(In(kData, u"追加問題.txt"), "earlier idioms");
       t.Write(In(kData, u"settei.ini"), "earlier settings");
     },
     {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "earlier idioms"},
               Change{In(kSettings, u"settei.ini"), "earlier settings"}, Change{In(kData, u"追加問題.txt"), std::nullopt},
               Change{In(kData, u"settei.ini"), std::nullopt}),
     true},
    {"an earlier layout stays when the settings folder exists",
     [](TreeFileSystem& t) {
       // Writing settei.ini creates the settings folder, and that alone stops the move. The
       // earlier idioms stay behind, and the settings folder gets the shipped ones.
       LayOutDistribution(t);
       t.Write(In(kData, u"追加問題.txt"), "earlier idioms");
       t.Write(In(kData, u"settei.ini"), "earlier settings");
       t.Write(In(kSettings, u"settei.ini"), "my settings");
     },
     {},
     FreshWith(Change{In(kData, u"追加問題.txt"), "earlier idioms"}, Change{In(kData, u"settei.ini"), "earlier settings"},
               Change{In(kSettings, u"settei.ini"), "my settings"}),
     true},
    {"a refused move leaves the earlier file in place",
     [](TreeFileSystem& t) {
       // The destination of the move is refused. The installation still counts as successful, and
       // the old file must not be deleted without a copy.
       LayOutDistribution(t);
       t.Write(In(kData, u"settei.ini"), "earlier settings");
     },
     {In(kSettings, u"settei.ini")},
     FreshWith(Change{In(kData, u"settei.ini"), "earlier settings"}), true},
    {"a folder without the saver: failure, the rest copied",
     [](TreeFileSystem& t) { LayOutDistribution(t, false); }, {},
     FreshWith(Change{In(kWin, u"くもよみセーバー.scr"), std::nullopt}, Change{kSetupCopyPath, std::nullopt}), false},
    {"a refused copy of a data file is reported, the rest installed",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); },
     {In(kData, u"data.qda")},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}, Change{In(kData, u"data.qda"), "old"}),
     false},
    {"a refused copy of the saver keeps the old one and reports the failure",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); },
     {In(kWin, u"くもよみセーバー.scr")},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}, Change{In(kWin, u"くもよみセーバー.scr"), "old saver"}),
     false},
    {"a copy of the pictures that breaks off leaves the old ones whole",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}, Change{In(kData, u"data.qda"), "old"}),
     false, {Dist(u"KumoyomiSaverData\\data.qda")}},
    {"a copy of the saver that breaks off leaves the old one whole",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}, Change{In(kWin, u"くもよみセーバー.scr"), "old saver"}),
     false, {Dist(u"くもよみセーバー.scr")}},
    {"a copy that ends early but reports success is caught by its size",
     [](TreeFileSystem& t) { LayOutDistribution(t), LayOutInstallation(t); }, {},
     FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"}, Change{In(kSettings, u"settei.ini"), "my settings"},
               Change{In(kWin, u"VBMP3.dll"), kDll64}, Change{In(kWin, u"くもよみセーバー.scr"), "old saver"}),
     false, {Dist(u"くもよみセーバー.scr")}, true},
    {"a first copy that breaks off leaves no file",
     [](TreeFileSystem& t) { LayOutDistribution(t); }, {}, FreshWith(Change{In(kData, u"hit.wav"), std::nullopt}),
     false, {Dist(u"KumoyomiSaverData\\hit.wav")}},
    {"a move of earlier settings that breaks off leaves them where they were",
     [](TreeFileSystem& t) {
       // Here the source breaks off halfway, so the original may be deleted only after a complete
       // copy.
       LayOutDistribution(t);
       t.Write(In(kData, u"settei.ini"), "earlier settings");
     },
     {}, FreshWith(Change{In(kData, u"settei.ini"), "earlier settings"}), true, {In(kData, u"settei.ini")}},
};

TEST(SetupForm, InstallCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TreeFileSystem tree;
    RecordingSystem system;
    c.arrange(tree);
    tree.refused.insert(c.refused.begin(), c.refused.end());
    (c.broken_silently ? tree.cut_short : tree.fail_part_way).insert(c.broken.begin(), c.broken.end());
    // Built after the marks are set; the form works on the same tree and system that the checks
    // below look at.
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    form.ButtonInstClick();

    for (const auto& [path, content] : c.files) {
      SCOPED_TRACE(Utf16ToUtf8(path));
      EXPECT_EQ(tree.Read(path), content);
    }
    // No temporary may remain after any outcome, including copies that broke off.
    for (const std::string& f : tree.AllFiles()) EXPECT_EQ(f.find(".kumoyomi-new"), std::string::npos) << f;
    EXPECT_TRUE(tree.DirectoryExists(kData));
    EXPECT_TRUE(tree.DirectoryExists(kSettings));
    if (c.installed) {
      // Exactly one message, the plain success text: nothing about a move that failed is added to
      // it.
      EXPECT_EQ(system.messages, std::vector<std::u16string>{std::u16string(kInstalledMessage)});
      EXPECT_EQ(system.opened, std::vector<std::u16string>{Dist(u"ReadMe.txt")});
      EXPECT_TRUE(system.errors.empty());
    } else {
      // The failure names what could not be copied.
      EXPECT_TRUE(system.messages.empty());
      ASSERT_EQ(system.errors.size(), 1u);
      // rfind with position 0 finds a match only at the very start, so this tests for a prefix and
      // leaves the file name after it free.
      EXPECT_EQ(system.errors[0].rfind(std::u16string(kFailedMessage) + u"\rコピーできません: ", 0), 0u)
          << Utf16ToUtf8(system.errors[0]);
      EXPECT_TRUE(system.opened.empty());
    }
    // The window closes exactly once whether the installation worked or not.
    EXPECT_EQ(system.closed, 1);
  }
}

TEST(SetupForm, CopiesInTheTableOrderWithEachRowsRule) {
  TreeFileSystem tree;
  RecordingSystem system;
  LayOutDistribution(tree);
  // The 32-bit library makes the library row copy, while the idioms already present make their row
  // drop out.
  LayOutInstallation(tree, kDll32);
  tree.Write(In(kData, u"settei.ini"), "earlier settings");  // not moved: the settings folder exists
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  form.ButtonInstClick();
  // Each copy goes to a temporary name beside its destination; the kept idioms are not copied.
  using C = TreeFileSystem::CopyCall;
  // Builds the expected record: the fake notes the name given to CreateNew, which is the temporary
  // and not the final path.
  auto to_temp = [](std::u16string from, std::u16string to) { return C{from, TemporaryNameFor(to)}; };
  const std::vector<C> expected = {
      to_temp(Dist(u"KumoyomiSaverData\\hit.wav"), In(kData, u"hit.wav")),
      to_temp(Dist(u"KumoyomiSaverData\\seikai.wav"), In(kData, u"seikai.wav")),
      to_temp(Dist(u"KumoyomiSaverData\\data.qda"), In(kData, u"data.qda")),
      to_temp(Dist(u"KumoyomiSaverData\\data_large.qda"), In(kData, u"data_large.qda")),
      to_temp(Dist(u"ReadMe.txt"), In(kData, u"ReadMe.txt")),
      to_temp(Dist(u"VBMP3.dll"), In(kWin, u"VBMP3.dll")),  // the 32-bit one is replaced
      to_temp(Dist(u"くもよみセーバー.scr"), In(kWin, u"くもよみセーバー.scr")),
  };
  EXPECT_EQ(tree.copies, expected);
  // Each source opened once; the uninstaller comes from the program's own file.
  for (const C& c : expected) EXPECT_EQ(tree.opens[c.from], 1) << Utf16ToUtf8(c.from);
  // Opening the installer by its path would read whatever lies there now; its bytes must come from
  // OpenSelf, counted below.
  EXPECT_EQ(tree.opens[Dist(u"KumoyomiSaverSetUp.exe")], 0);
  EXPECT_EQ(system.self_opens, 1);

  // The moves come first, each copy before its delete; a 64-bit library is kept.
  TreeFileSystem earlier;
  LayOutDistribution(earlier);
  earlier.Write(In(kData, u"追加問題.txt"), "earlier idioms");
  earlier.Write(In(kData, u"settei.ini"), "earlier settings");
  earlier.Write(In(kWin, u"VBMP3.dll"), kDll64);
  RecordingSystem first_time;
  SetupForm second(earlier, first_time, ShippedTable());
  second.FormCreate(kDist);
  second.ButtonInstClick();
  // Two moves, then every row but the kept idioms and library.
  ASSERT_EQ(earlier.copies.size(), InstallCopies(kDist, kWin, kSettings).size());
  // The count above works out as two moves plus eight rows less the two kept ones, the idioms just
  // moved and the 64-bit library: 2 + 8 - 2 = 8.
  EXPECT_EQ(earlier.copies[0], to_temp(In(kData, u"追加問題.txt"), In(kSettings, u"追加問題.txt")));
  EXPECT_EQ(earlier.copies[1], to_temp(In(kData, u"settei.ini"), In(kSettings, u"settei.ini")));
  for (const C& c : earlier.copies) EXPECT_NE(c.from, Dist(u"VBMP3.dll"));
}

// FormCreate has run by the time the window is cancelled, so this also shows that preparing the
// form makes no folder and starts no copy.
TEST(SetupForm, CancelTouchesNothing) {
  TreeFileSystem tree;
  RecordingSystem system;
  LayOutDistribution(tree);
  const auto before = tree.AllFiles();
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  EXPECT_EQ(form.Label1Caption(), kSetupLabel);
  form.ButtonCancelClick();
  EXPECT_EQ(tree.AllFiles(), before);
  EXPECT_FALSE(tree.DirectoryExists(kData));
  EXPECT_FALSE(tree.DirectoryExists(kSettings));
  EXPECT_TRUE(tree.copies.empty());
  EXPECT_TRUE(system.messages.empty());
  EXPECT_EQ(system.closed, 1);
}

TEST(SetupForm, SettingsFolderBesideTheWindowsDirectory) {
  // The settings folder follows the Windows directory's drive and parent folder.
  struct { const char16_t* windows; const char16_t* settings; } cases[] = {
      {u"C:\\WINDOWS", u"C:\\MarlinBenchWorks\\KumoyomiSaverData"},
      {u"C:\\OS\\Win", u"C:\\OS\\MarlinBenchWorks\\KumoyomiSaverData"},
  };
  for (const auto& c : cases) {
    const auto copies = InstallCopies(kDist, c.windows, c.settings);
    // Looks the row up by its source, so the test does not depend on the row's place in the table.
    const auto idioms = std::find_if(copies.begin(), copies.end(),
                                     [](const InstallCopy& r) { return r.from == Dist(u"KumoyomiSaverData\\追加問題.txt"); });
    // Has to stop the test here, as the next line dereferences the iterator.
    ASSERT_NE(idioms, copies.end());
    EXPECT_EQ(idioms->to, In(c.settings, u"追加問題.txt"));
    TreeFileSystem tree;
    // Overrides only the Windows directory; dir is set after construction and before the form asks
    // for it.
    struct System : RecordingSystem {
      std::u16string dir;
      std::u16string WindowsDirectory() override { return dir; }
    } system;
    system.dir = c.windows;
    LayOutDistribution(tree);
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    form.ButtonInstClick();
    EXPECT_TRUE(tree.FileExists(In(c.settings, u"追加問題.txt")));
    EXPECT_TRUE(tree.FileExists(In(c.windows, u"くもよみセーバー.scr")));
  }
}

// With an empty Windows directory no destination can be formed, so the run has to end before the
// first folder is made. The user still gets one error and the window still closes.
TEST(SetupForm, NoWindowsDirectoryIsAFailureThatCopiesNothing) {
  TreeFileSystem tree;
  struct System : RecordingSystem {
    std::u16string WindowsDirectory() override { return u""; }
  } system;
  LayOutDistribution(tree);
  const auto before = tree.AllFiles();
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  form.ButtonInstClick();
  EXPECT_EQ(tree.AllFiles(), before);
  EXPECT_TRUE(tree.copies.empty());
  ASSERT_EQ(system.errors.size(), 1u);
  EXPECT_EQ(system.errors[0].rfind(kFailedMessage, 0), 0u);
  EXPECT_TRUE(system.opened.empty());
  EXPECT_EQ(system.closed, 1);
}

TEST(SetupForm, RecognisesX64WindowsImages) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // Puts the header at 0x1000, stored low byte first as 0x00 at 0x3C and 0x10 at 0x3D. A check
  // that read just the first 4096 bytes would miss it.
  std::string far_header(0x2000, '\0');
  far_header[0] = 'M', far_header[1] = 'Z', far_header[0x3C] = 0, far_header[0x3D] = 0x10;
  far_header.replace(0x1000, 6, std::string("PE\0\0\x64\x86", 6));
  std::string bad_offset = Pe(0x8664);
  // Sets the top byte of the offset, giving 0x7F000080 in an image of 0x200 bytes. The check has
  // to compare with the size before it reads there.
  bad_offset[0x3F] = char(0x7F);  // e_lfanew far past the end
  // The cut row keeps 0x85 bytes: the low half of the machine at 0x84 is present and the high half
  // at 0x85 is not, so the bound must cover both.
  struct { const char* name; std::string head; bool x64; } cases[] = {
      {"x86-64", Pe(0x8664), true},
      {"PE header past the first page", far_header, true},
      {"i386", Pe(0x014C), false},
      {"ARM64", Pe(0xAA64), false},
      {"no MZ", "ZM" + Pe(0x8664).substr(2), false},
      {"no PE signature", std::string(Pe(0x8664)).replace(0x80, 2, "NE"), false},
      {"cut before the machine", Pe(0x8664).substr(0, 0x85), false},
      {"offset out of range", bad_offset, false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsX64WindowsImage(bytes(c.head)), c.x64) << c.name;
}

// Returns a copy, or std::nullopt without an entry or the name, so a comparison fails with a
// readable result and does not crash.
std::optional<RegistryValue> ValueOf(const RecordingSystem& system, std::u16string_view name) {
  for (const RegistryValue& v : system.entry.value_or(std::vector<RegistryValue>{}))
    if (v.name == name) return v;
  return std::nullopt;
}

TEST(SetupForm, RegistersInTheInstalledAppsList) {
  TreeFileSystem tree;
  RecordingSystem system;
  LayOutDistribution(tree);
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  form.ButtonInstClick();
  ASSERT_TRUE(system.entry);
  const std::u16string setup = In(kData, u"KumoyomiSaverSetUp.exe");
  // Adds up what a fresh installation puts on disk, the installer's copy included, and skips
  // settei.ini, which has no content. The contents come to 716 bytes.
  uint64_t bytes = 0;
  for (const auto& [path, content] : kFreshInstall)
    if (content) bytes += content->size();
  // The comparison includes the order of the values. The size is in KiB rounded up: (716 + 1023) /
  // 1024 = 1, and 1025 bytes would give 2. The paths in the uninstall commands are quoted because
  // they may contain spaces.
  const std::vector<RegistryValue> expected = {
      {u"DisplayName", u"くもよみセーバー"},
      {u"DisplayVersion", u"1.0.0"},
      {u"Publisher", u"MarlinBenchWorks"},
      {u"DisplayIcon", In(kWin, u"くもよみセーバー.scr")},
      {u"InstallLocation", kData},
      {u"EstimatedSize", uint32_t((bytes + 1023) / 1024)},
      {u"NoModify", 1u},
      {u"NoRepair", 1u},
      {u"UninstallString", u"\"" + setup + u"\" /uninstall"},
      {u"QuietUninstallString", u"\"" + setup + u"\" /uninstall /S"},
      {u"InstalledVBMP3", 1u},
  };
  EXPECT_EQ(*system.entry, expected);
  EXPECT_EQ(tree.Read(setup), "new setup");

  // Which installation put the library there decides whether removal takes it.
  struct {
    const char* name;
    std::optional<uint32_t> before;  // InstalledVBMP3 of an earlier entry
    std::string installed_dll;       // "" for none
    bool ship_dll;
    // 1 means a removal may take the library. It is 1 after our library is copied in, and when a
    // kept one was already marked as ours; a library found without such a mark gives 0, and so
    // does having none.
    uint32_t owned;
  } cases[] = {
      {"a library already present stays its owner's", std::nullopt, kDll64, true, 0},
      {"our own library, kept on reinstalling, stays ours", 1u, kDll64, true, 1},
      {"a 32-bit library replaced by ours becomes ours", 0u, kDll32, true, 1},
      {"nothing shipped and nothing there", 1u, "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TreeFileSystem t;
    RecordingSystem sys;
    LayOutDistribution(t, true, c.ship_dll);
    if (!c.installed_dll.empty()) t.Write(In(kWin, u"VBMP3.dll"), c.installed_dll);
    // An entry holding just this value is enough, since it is the only thing the installer needs
    // from the earlier entry to decide the ownership.
    if (c.before) sys.entry = std::vector<RegistryValue>{{u"InstalledVBMP3", *c.before}};
    SetupForm f(t, sys, ShippedTable());
    f.FormCreate(kDist);
    EXPECT_EQ(f.InstallSilently(), 0);
    EXPECT_EQ(ValueOf(sys, u"InstalledVBMP3"), (RegistryValue{u"InstalledVBMP3", c.owned}));
  }
}

TEST(SetupForm, RunningFromItsOwnCopyDoesNotCopyItselfOverItself) {
  TreeFileSystem tree;
  RecordingSystem system;
  LayOutDistribution(tree);
  LayOutInstallation(tree);
  tree.Write(In(kData, u"KumoyomiSaverSetUp.exe"), "kept setup");
  // The same path as the installed copy but in lower case: Windows paths ignore case, so the
  // installer must recognise itself all the same. Had it copied, "kept setup" would have become
  // "new setup".
  system.self = u"C:\\windows\\kumoyomisaverdata\\kumoyomisaversetup.exe";
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  EXPECT_EQ(form.InstallSilently(), 0);
  EXPECT_EQ(tree.Read(In(kData, u"KumoyomiSaverSetUp.exe")), "kept setup");
  // Skipping the copy must not skip the registration.
  EXPECT_TRUE(system.entry);
}

TEST(SetupForm, TheSuccessMessageCanOpenTheScreenSaverSettings) {
  for (bool chosen : {false, true}) {
    TreeFileSystem tree;
    RecordingSystem system;
    system.open_settings = chosen;
    LayOutDistribution(tree);
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    form.ButtonInstClick();
    EXPECT_EQ(system.messages, std::vector<std::u16string>{std::u16string(kInstalledMessage)});
    // RecordingSystem joins program and parameters with a space. The help text below is opened
    // whether or not the settings were chosen.
    EXPECT_EQ(system.started, chosen ? std::vector<std::u16string>{u"control.exe desk.cpl,,@screensaver"}
                                     : std::vector<std::u16string>{});
    EXPECT_EQ(system.opened, std::vector<std::u16string>{Dist(u"ReadMe.txt")});
  }
}

// An installation made by the installer, then one removal.
struct RemovalCase {
  // The rows run through RemovalCases twice, with the window and silently, except those with the
  // tick for the user's files.
  const char* name;
  void (*arrange)(TreeFileSystem&, RecordingSystem&);
  bool with_user_files;
  std::map<std::u16string, std::optional<std::string>> files;  // afterwards
  std::u16string message;
  // Compared in order: a folder has to come after the file inside it, as at restart it can be
  // deleted only once it is empty.
  std::vector<std::u16string> at_restart;
  int exit_code = 0;
};

const std::u16string kSaver = In(kWin, u"くもよみセーバー.scr");
const std::u16string kSetupCopy = In(kData, u"KumoyomiSaverSetUp.exe");
// The name a file in use is moved to, which frees its own name at once while the deletion waits
// for the restart.
std::u16string Parked(const std::u16string& path) { return path + u".kumoyomi-removed"; }

// The base for removals: the installed files are gone, and the user's two files are still there
// with the user's content.
const std::map<std::u16string, std::optional<std::string>> kAllGone = {
    {In(kData, u"hit.wav"), std::nullopt},   {In(kData, u"seikai.wav"), std::nullopt},
    {In(kData, u"data.qda"), std::nullopt},  {In(kData, u"data_large.qda"), std::nullopt},
    {In(kData, u"ReadMe.txt"), std::nullopt},
    {kSetupCopy, std::nullopt},              {kSaver, std::nullopt},
    {In(kWin, u"VBMP3.dll"), std::nullopt},  {In(kSettings, u"追加問題.txt"), "my idioms"},
    {In(kSettings, u"settei.ini"), "my settings"},
};

template <typename... Changes>
std::map<std::u16string, std::optional<std::string>> GoneWith(Changes... changes) {
  auto m = kAllGone;
  for (const Change& c : {Change(changes)...}) m[c.first] = c.second;
  return m;
}

// Installs through the real form, so the registry entry and the library's ownership are what an
// installation leaves. It also leaves a log line list in the system, which later checks have to
// clear. ASSERT_EQ needs the void return and ends only this helper, not the calling test.
void Installed(TreeFileSystem& t, RecordingSystem& s) {
  LayOutDistribution(t);
  SetupForm form(t, s, ShippedTable());
  form.FormCreate(kDist);
  ASSERT_EQ(form.InstallSilently(), 0);
  // Written after the installation, so that the shipped idioms are replaced by content that only
  // the user could have made.
  t.Write(In(kSettings, u"追加問題.txt"), "my idioms");
  t.Write(In(kSettings, u"settei.ini"), "my settings");
}

const RemovalCase kRemovals[] = {
    {"keeps the user's idioms and settings", Installed, false, kAllGone, std::u16string(kRemovedMessage), {}},
    {"with the tick, the settings folder goes too", Installed, true,
     GoneWith(Change{In(kSettings, u"追加問題.txt"), std::nullopt}, Change{In(kSettings, u"settei.ini"), std::nullopt}),
     std::u16string(kRemovedMessage), {}},
    {"a library that was there before stays",
     [](TreeFileSystem& t, RecordingSystem& s) {
       // Written before the installation, so the installer keeps it and records InstalledVBMP3 as
       // 0; the removal then has to leave it.
       t.Write(In(kWin, u"VBMP3.dll"), kDll64);
       Installed(t, s);
     },
     false, GoneWith(Change{In(kWin, u"VBMP3.dll"), kDll64}), std::u16string(kRemovedMessage), {}},
    {"a saver in use goes at the next start",
     [](TreeFileSystem& t, RecordingSystem& s) {
       Installed(t, s);
       // Marked only after the installation, where the mark would have kept the saver from being
       // replaced.
       t.in_use.insert(kSaver);
     },
     false, GoneWith(Change{kSaver, std::nullopt}, Change{Parked(kSaver), "new saver"}),
     std::u16string(kRemovedAtRestartMessage), {Parked(kSaver)}},
    {"a saver in use that cannot be moved aside goes at the next start",
     [](TreeFileSystem& t, RecordingSystem& s) {
       // The saver can be neither deleted nor renamed, so it is scheduled under its own name and
       // stays in place until the restart.
       Installed(t, s);
       t.in_use.insert(kSaver);
       t.no_rename_in_use = true;
     },
     false, GoneWith(Change{kSaver, "new saver"}), std::u16string(kRemovedAtRestartMessage), {kSaver}},
    {"removal from its own copy schedules that copy quietly",
     [](TreeFileSystem& t, RecordingSystem& s) {
       // The running program cannot delete itself. It is moved aside and scheduled, followed by
       // the folder that holds it. This is expected with every such removal, so the message is the
       // plain one and not the restart one.
       Installed(t, s);
       s.self = kSetupCopy;
       t.in_use.insert(kSetupCopy);
     },
     false, GoneWith(Change{Parked(kSetupCopy), "new setup"}), std::u16string(kRemovedMessage),
     {Parked(kSetupCopy), kData}},
    {"a file that can be removed neither now nor later is a failure",
     [](TreeFileSystem& t, RecordingSystem& s) {
       // With deleting, renaming and scheduling all blocked no way is left; the removal reports 7
       // but still takes away everything else.
       Installed(t, s);
       t.in_use.insert(kSaver);
       t.no_rename_in_use = true;
       t.no_restart_delete = true;
     },
     false, GoneWith(Change{kSaver, "new saver"}), std::u16string(kRemovalFailedMessage), {}, 7},
    {"files deleted by hand: quietly done",
     [](TreeFileSystem& t, RecordingSystem& s) {
       // Files that are already missing count as removed, so the exit code stays 0.
       Installed(t, s);
       std::error_code ec;
       fs::remove_all(t.Local(kData), ec);
       fs::remove(t.Local(kSaver), ec);
     },
     false, kAllGone, std::u16string(kRemovedMessage), {}},
    {"nothing installed at all", [](TreeFileSystem&, RecordingSystem&) {}, false,
     GoneWith(Change{In(kSettings, u"追加問題.txt"), std::nullopt}, Change{In(kSettings, u"settei.ini"), std::nullopt}),
     std::u16string(kRemovedMessage), {}},
    {"an entry that cannot be deleted is a failure",
     [](TreeFileSystem& t, RecordingSystem& s) {
       // The refusal starts after the installation has written its entry. The files go
       // nevertheless, and only the entry remains.
       Installed(t, s);
       s.registry_refused = true;
     },
     false, kAllGone, std::u16string(kRemovalFailedMessage), {}, 7},
};

TEST(SetupForm, RemovalCases) {
  for (const RemovalCase& c : kRemovals) {
    SCOPED_TRACE(c.name);
    for (bool silent : {false, true}) {
      SCOPED_TRACE(silent ? "silent" : "with the window");
      TreeFileSystem tree;
      RecordingSystem system;
      c.arrange(tree, system);
      // Set after arrange, since arrange may have used the system for an installation. The same
      // goes for clearing messages and logs: the silent installation wrote a log that must not be
      // counted below.
      system.answer = {true, c.with_user_files};
      system.messages.clear();
      system.logs.clear();
      if (silent && c.with_user_files) continue;  // the tick exists only in the window
      SetupForm form(tree, system, ShippedTable());
      form.FormCreate(kDist);
      EXPECT_EQ(form.Uninstall(silent), c.exit_code);
      for (const auto& [path, content] : c.files) {
        SCOPED_TRACE(Utf16ToUtf8(path));
        EXPECT_EQ(tree.Read(path), content);
      }
      EXPECT_EQ(tree.at_restart, c.at_restart);
      // The data folder survives only when it was scheduled itself, because the parked installer
      // still lies in it.
      const bool data_left = !c.at_restart.empty() && c.at_restart.back() == kData;
      EXPECT_EQ(tree.DirectoryExists(kData), data_left);
      // The settings folder must go together with the user's files: it may not stay behind empty,
      // nor be missing while settei.ini is there.
      EXPECT_EQ(tree.DirectoryExists(kSettings), tree.FileExists(In(kSettings, u"settei.ini")));
      // The entry outlives the removal only if the registry refused. A saver that could not be
      // removed gives 7 as well, but its entry is gone.
      EXPECT_EQ(system.entry.has_value(), c.exit_code != 0 && system.registry_refused);
      if (silent) {
        EXPECT_TRUE(system.messages.empty());
        EXPECT_EQ(system.confirmations, 0);
        // A silent run writes its log once even on success, with no lines then and one line for
        // the failure here.
        ASSERT_EQ(system.logs.size(), 1u);
        EXPECT_EQ(system.logs[0].size(), c.exit_code ? 1u : 0u);
      } else {
        EXPECT_EQ(system.confirmations, 1);
        if (c.exit_code) {
          // What could not be removed, with the error icon.
          EXPECT_TRUE(system.messages.empty());
          ASSERT_EQ(system.errors.size(), 1u);
          // The message text must be followed by a carriage return, after which the details begin.
          EXPECT_EQ(system.errors[0].rfind(c.message + u"\r", 0), 0u) << Utf16ToUtf8(system.errors[0]);
        } else {
          EXPECT_EQ(system.messages, std::vector<std::u16string>{c.message});
          EXPECT_TRUE(system.errors.empty());
        }
        EXPECT_TRUE(system.logs.empty());
      }
    }
  }
}

TEST(SetupForm, RemovalClearsWindowsScreenSaverOnlyWhenItIsThisOne) {
  struct {
    const char16_t* current;
    const char16_t* after;
  } cases[] = {
      {u"C:\\WINDOWS\\くもよみセーバー.scr", u""},
      {u"c:\\windows\\くもよみセーバー.SCR", u""},
      {u"C:\\WINDOWS\\system32\\Mystify.scr", u"C:\\WINDOWS\\system32\\Mystify.scr"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    TreeFileSystem tree;
    RecordingSystem system;
    Installed(tree, system);
    // Set after the installation, so the removal meets a choice the user made later. The second
    // row differs only in case and must still be recognised, while another program's saver is left
    // alone.
    system.screen_saver = c.current;
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    EXPECT_EQ(form.Uninstall(true), 0);
    EXPECT_EQ(system.screen_saver, c.after);
  }
}

TEST(SetupForm, DeclinedRemovalChangesNothing) {
  TreeFileSystem tree;
  RecordingSystem system;
  Installed(tree, system);
  const auto before = tree.AllFiles();
  // Declined but with the tick set: the tick has no effect without consent. The exit code 8 tells
  // this apart from a removal that failed.
  system.answer = {false, true};
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  EXPECT_EQ(form.Uninstall(false), 8);
  EXPECT_EQ(tree.AllFiles(), before);
  EXPECT_TRUE(system.entry);
  EXPECT_TRUE(system.messages.empty());
}

TEST(SetupForm, ReinstallsAfterRemoval) {
  TreeFileSystem tree;
  RecordingSystem system;
  Installed(tree, system);
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  ASSERT_EQ(form.Uninstall(true), 0);
  // The same form installs again after its own removal, so no state of the first run may hinder
  // it. The user's files were kept and must not be overwritten by the shipped idioms.
  EXPECT_EQ(form.InstallSilently(), 0);
  for (const auto& [path, content] : FreshWith(Change{In(kSettings, u"追加問題.txt"), "my idioms"},
                                               Change{In(kSettings, u"settei.ini"), "my settings"})) {
    SCOPED_TRACE(Utf16ToUtf8(path));
    EXPECT_EQ(tree.Read(path), content);
  }
  EXPECT_TRUE(system.entry);
}

TEST(SetupForm, SilentInstallExitCodesAndLog) {
  struct {
    const char* name;
    void (*arrange)(TreeFileSystem&, RecordingSystem&);
    // The code of the first failure. The log lists the later ones too, each starting with its own
    // code in brackets.
    int code;
    std::vector<std::string> log_starts;
  } cases[] = {
      {"success", [](TreeFileSystem& t, RecordingSystem&) { LayOutDistribution(t); }, 0, {}},
      {"no saver beside the installer", [](TreeFileSystem& t, RecordingSystem&) { LayOutDistribution(t, false); }, 5,
       {"[5] "}},
      {"a data file and the saver fail: the first decides",
       [](TreeFileSystem& t, RecordingSystem&) {
         LayOutDistribution(t);
         t.fail_part_way.insert(Dist(u"KumoyomiSaverData\\seikai.wav"));
         t.refused.insert(In(kWin, u"くもよみセーバー.scr"));
       },
       4, {"[4] ", "[5] "}},
      {"the entry cannot be written",
       [](TreeFileSystem& t, RecordingSystem& s) {
         LayOutDistribution(t);
         s.registry_refused = true;
       },
       6, {"[6] "}},
      {"no Windows folder",
       [](TreeFileSystem& t, RecordingSystem&) { LayOutDistribution(t); }, 2, {"[2] "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TreeFileSystem tree;
    struct System : RecordingSystem {
      bool no_windows = false;
      std::u16string WindowsDirectory() override { return no_windows ? u"" : kWin; }
    } system;
    // The row expecting 2 is the one that runs without a Windows folder; this saves a field for
    // it.
    system.no_windows = c.code == 2;
    c.arrange(tree, system);
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    EXPECT_EQ(form.InstallSilently(), c.code);
    EXPECT_TRUE(system.messages.empty());
    EXPECT_TRUE(system.opened.empty());
    // A silent run has no window, so nothing may ask to close one; messages and the help text stay
    // away as well.
    EXPECT_EQ(system.closed, 0);
    ASSERT_EQ(system.logs.size(), 1u);
    // Asserted first, as the loop below indexes both lists by the same i.
    ASSERT_EQ(system.logs[0].size(), c.log_starts.size());
    // Compares only the first four characters, such as "[5] ", and leaves the wording after them
    // free.
    for (size_t i = 0; i < c.log_starts.size(); ++i)
      EXPECT_EQ(Utf16ToUtf8(system.logs[0][i]).substr(0, 4), c.log_starts[i]);
  }
}

// The distribution laid out and arranged, and the installer's form over it.
struct Installer {
  // The body runs once all members exist, including form, which already refers to tree and system.
  // arrange comes after the distribution is laid out, so it can remove or mark shipped files.
  explicit Installer(void (*arrange)(TreeFileSystem&)) {
    LayOutDistribution(tree);
    arrange(tree);
    form.FormCreate(kDist);
  }
  TreeFileSystem tree;
  RecordingSystem system;
  // Declared last because it is built from references to the two members above.
  SetupForm form{tree, system, ShippedTable()};
};

// What a standard user can do to the distribution while the elevated window waits.
TEST(SetupForm, InstallsOnlyWhatItWasBuiltWith) {
  const std::u16string saver = Dist(u"くもよみセーバー.scr");
  struct {
    const char* name;
    void (*arrange)(TreeFileSystem&, RecordingSystem&);
    // 9 means a file is not the one built, found before anything is copied; 5 means the copy of
    // the saver itself failed. The short read gives 5, as the file is right and only its reading
    // ends early.
    int code;          // of the silent run
    bool installed;    // the saver (and everything else) in place
    std::u16string named;  // the file the failure names
  } cases[] = {
      {"every file as built", [](TreeFileSystem&, RecordingSystem&) {}, 0, true, u""},
      {"the saver swapped before the click: nothing installed",
       [](TreeFileSystem& t, RecordingSystem&) { t.Write(Dist(u"くもよみセーバー.scr"), "a user's program"); }, 9,
       false, u"くもよみセーバー.scr"},
      {"the library swapped: nothing installed",
       [](TreeFileSystem& t, RecordingSystem&) { t.Write(Dist(u"VBMP3.dll"), kDll64 + "planted"); }, 9, false,
       u"VBMP3.dll"},
      {"a data file swapped: nothing installed",
       [](TreeFileSystem& t, RecordingSystem&) { t.Write(Dist(u"KumoyomiSaverData\\data.qda"), "other"); }, 9,
       false, u"data.qda"},
      {"the saver swapped once it is open: the file opened is the one installed",
       [](TreeFileSystem& t, RecordingSystem&) { t.swap_after_open[Dist(u"くもよみセーバー.scr")] = "too late"; }, 0,
       true, u""},
      {"a short read of the saver is no copy",
       [](TreeFileSystem& t, RecordingSystem&) { t.cut_short.insert(Dist(u"くもよみセーバー.scr")); }, 5, false,
       u"くもよみセーバー.scr"},
      {"the installer swapped before it was held: refused before anything is made",
       [](TreeFileSystem&, RecordingSystem& s) { s.self_bytes.reset(); }, 9, false, u"KumoyomiSaverSetUp.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool silent : {true, false}) {
      TreeFileSystem tree;
      RecordingSystem system;
      LayOutDistribution(tree);
      // For the row that swaps the saver after opening, this sets only the trap: the tree changes
      // when the installer opens the file. Checking and copying must then use that one open file.
      c.arrange(tree, system);
      SetupForm form(tree, system, ShippedTable());
      form.FormCreate(kDist);
      if (silent) {
        EXPECT_EQ(form.InstallSilently(), c.code);
        ASSERT_EQ(system.logs.size(), 1u);
        if (c.code) {
          ASSERT_FALSE(system.logs[0].empty());
          // Code 9 has to name the file in the first line of the log, so that a silent run tells
          // which one to replace.
          EXPECT_NE(system.logs[0][0].find(c.named), std::u16string::npos) << Utf16ToUtf8(system.logs[0][0]);
        }
      } else {
        form.ButtonInstClick();
        EXPECT_EQ(system.errors.size(), c.code ? 1u : 0u);
        if (c.code == 9) {
          // Only this code comes with the advice; a short read gets an ordinary copy failure.
          EXPECT_NE(system.errors[0].find(kNotAsBuiltAdvice), std::u16string::npos);
        }
      }
      // A refused or failed run leaves no saver at all here, since the tree had none before.
      EXPECT_EQ(tree.Read(In(kWin, u"くもよみセーバー.scr")),
                c.installed ? std::optional<std::string>("new saver") : std::nullopt);
      if (c.code == 9) {
        // Nothing copied, nothing registered; the installer refused before it made the folders.
        for (const std::string& f : tree.AllFiles()) EXPECT_EQ(f.rfind("C/WINDOWS", 0), std::string::npos) << f;
        // No entry, as there is nothing a removal could take away.
        EXPECT_FALSE(system.entry);
      }
      // Also holds for the short read, where a temporary had been started.
      for (const std::string& f : tree.AllFiles()) EXPECT_EQ(f.find(".kumoyomi-new"), std::string::npos) << f;
      if (c.installed) {
        EXPECT_EQ(tree.Read(kSetupCopyPath), "new setup");
      }
    }
  }
}

// An existing folder at path, marked in one of the tree's sets (a link, rights that cannot be set).
void MarkedFolder(std::set<std::u16string>& marks, TreeFileSystem& tree, const std::u16string& path) {
  tree.CreateDirectories(path);
  marks.insert(path);
}

// The folders above the user's files: created with our rights, taken over, or refused.
TEST(SetupForm, TheSettingsFolderIsOursOrRefused) {
  const std::u16string parent = u"C:\\MarlinBenchWorks";
  struct {
    const char* name;
    void (*arrange)(TreeFileSystem&);
    // 10 means a folder is there that cannot be made ours, 3 that it could not be created.
    int code;
    // The parent is dealt with first. Its entry is therefore present even when the settings folder
    // inside it is then refused, and missing only when the parent itself is refused.
    std::map<std::u16string, FolderAccess> secured;  // afterwards
  } cases[] = {
      {"made fresh with our rights", [](TreeFileSystem&) {}, 0,
       {{u"C:\\MarlinBenchWorks", FolderAccess::kAdministrators}, {kSettings, FolderAccess::kUsersFiles}}},
      {"an earlier installation's folder gets our rights",
       [](TreeFileSystem& t) { t.Write(In(kSettings, u"settei.ini"), "mine"); }, 0,
       {{u"C:\\MarlinBenchWorks", FolderAccess::kAdministrators}, {kSettings, FolderAccess::kUsersFiles}}},
      {"a folder a user made is taken over",
       [](TreeFileSystem& t) {
         t.Write(In(kSettings, u"settei.ini"), "mine");
         t.foreign = {u"C:\\MarlinBenchWorks", kSettings};
       },
       0, {{u"C:\\MarlinBenchWorks", FolderAccess::kAdministrators}, {kSettings, FolderAccess::kUsersFiles}}},
      {"a settings folder that is a link is refused", [](TreeFileSystem& t) { MarkedFolder(t.links, t, kSettings); },
       10, {{u"C:\\MarlinBenchWorks", FolderAccess::kAdministrators}}},
      {"a parent that is a link is refused",
       [](TreeFileSystem& t) { MarkedFolder(t.links, t, u"C:\\MarlinBenchWorks"); }, 10, {}},
      {"a folder whose rights cannot be set is refused",
       [](TreeFileSystem& t) { MarkedFolder(t.unsecurable, t, kSettings); }, 10,
       {{u"C:\\MarlinBenchWorks", FolderAccess::kAdministrators}}},
      {"a folder that cannot be made",
       [](TreeFileSystem& t) { t.refused.insert(kSettings); }, 3,
       {{u"C:\\MarlinBenchWorks", FolderAccess::kAdministrators}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installer run(c.arrange);
    // Binds names to the members of run by reference, so the checks see what the form changed.
    auto& [tree, system, form] = run;
    EXPECT_EQ(form.InstallSilently(), c.code);
    // Compares the whole map, so an extra folder given rights, or the wrong kind of access, fails
    // as well.
    EXPECT_EQ(tree.secured, c.secured);
    // Refused: nothing installed, nothing written inside.
    EXPECT_EQ(tree.FileExists(In(kWin, u"くもよみセーバー.scr")), c.code == 0);
    if (c.code) {
      EXPECT_FALSE(tree.FileExists(In(kSettings, u"追加問題.txt")));
      EXPECT_FALSE(system.entry);
      ASSERT_EQ(system.logs[0].size(), 1u);
      EXPECT_NE(system.logs[0][0].find(u"MarlinBenchWorks"), std::u16string::npos);
    }
    // The parent must be opened before the settings folder: whoever controls the parent could
    // exchange what lies in it.
    EXPECT_EQ(tree.opened_folders.at(0), parent);
  }
}

TEST(SetupForm, ALinkInTheSettingsFolderIsNeitherFollowedNorRemoved) {
  const std::u16string idioms = In(kSettings, u"追加問題.txt");
  // Installing: the link is not written through (a file in its place would be kept).
  {
    TreeFileSystem tree;
    RecordingSystem system;
    LayOutDistribution(tree);
    // The content stands for the file the link points to. The mark makes the fake refuse calls on
    // the path, while Read still shows whether that file was changed.
    tree.Write(idioms, "elsewhere");
    tree.links.insert(idioms);
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    // 4 is the code for a data file. A link in this place does not stop the saver from being
    // installed.
    EXPECT_EQ(form.InstallSilently(), 4);
    EXPECT_EQ(tree.Read(idioms), "elsewhere");
    EXPECT_EQ(tree.Read(In(kWin, u"くもよみセーバー.scr")), "new saver");
  }
  // Removing with the user's files: the link stays, the rest goes; the settings folder as a
  // link keeps everything inside it.
  struct {
    const char* name;
    std::u16string link;
  } cases[] = {{"a link for the idiom file", idioms}, {"a link for the folder", kSettings}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TreeFileSystem tree;
    RecordingSystem system;
    Installed(tree, system);
    tree.links.insert(c.link);
    system.answer = {true, true};
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    // The run reports 10 for the link that was left, although the saver and the entry are removed
    // as usual.
    EXPECT_EQ(form.Uninstall(false), 10);
    EXPECT_EQ(tree.Read(idioms), "my idioms");
    // With only the idiom file a link, settei.ini is an ordinary file and goes; with the folder a
    // link, nothing inside it may be touched.
    EXPECT_EQ(tree.Read(In(kSettings, u"settei.ini")),
              c.link == kSettings ? std::optional<std::string>("my settings") : std::nullopt);
    EXPECT_FALSE(tree.Exists(kSaver));
    EXPECT_FALSE(system.entry);
    ASSERT_EQ(system.errors.size(), 1u);
    // The message must name the link, as the user has to deal with it by hand.
    EXPECT_NE(system.errors[0].find(c.link), std::u16string::npos);
  }
}

// An installation killed part way (a power cut, the process ended) is cleaned by the removal.
TEST(SetupForm, RemovalCleansAfterAKilledInstallation) {
  for (bool reinstalled : {false, true}) {
    SCOPED_TRACE(reinstalled ? "killed, then installed again" : "killed once the library landed");
    TreeFileSystem tree;
    RecordingSystem system;
    LayOutDistribution(tree);
    // Where it stopped: temporaries of every row beside their destinations, our library in
    // place, no entry yet.
    for (const InstallCopy& c : InstallCopies(kDist, kWin, kSettings)) tree.Write(TemporaryNameFor(c.to), "part");
    // The installer's own copy is no row of the table, so its temporary is added separately.
    tree.Write(TemporaryNameFor(kSetupCopy), "part");
    // Without an entry only the bytes can show whose library this is. It equals the shipped one,
    // so it counts as ours, whereas kDll64 further down, just as valid an image, does not.
    tree.Write(In(kWin, u"VBMP3.dll"), kNewDll);
    if (reinstalled) {
      SetupForm again(tree, system, ShippedTable());
      again.FormCreate(kDist);
      // The second installation finds a temporary under every name it needs; CreateNew refuses
      // names in use, so success means the leftovers were cleared first.
      ASSERT_EQ(again.InstallSilently(), 0);
      EXPECT_EQ(ValueOf(system, u"InstalledVBMP3"), (RegistryValue{u"InstalledVBMP3", 1u}));
    } else {
      // Puts the saver in place too, so the removal has to work from the files alone, with no
      // entry to guide it.
      tree.Write(In(kWin, u"くもよみセーバー.scr"), "new saver");
    }
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    EXPECT_EQ(form.Uninstall(true), 0);
    // The user's idioms stay, as after any removal without the tick.
    for (const std::string& f : tree.AllFiles())
      EXPECT_TRUE(f.rfind("C/配布", 0) == 0 || (reinstalled && f == "C/MarlinBenchWorks/KumoyomiSaverData/追加問題.txt"))
          << f << " left behind";
  }
  // A library of another program's, of the same name, stays.
  TreeFileSystem tree;
  RecordingSystem system;
  // Differs from the shipped library in its last bytes only, and no entry claims it.
  tree.Write(In(kWin, u"VBMP3.dll"), kDll64);
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  EXPECT_EQ(form.Uninstall(true), 0);
  EXPECT_EQ(tree.Read(In(kWin, u"VBMP3.dll")), kDll64);
}

TEST(SetupForm, FailuresSayWhatToDo) {
  // Started from inside the zip: Explorer's temporary folder holds the installer alone.
  {
    TreeFileSystem tree;
    RecordingSystem system;
    // With the installer as the only file, a single message about extracting the archive replaces
    // a list of missing files, and no folder is made. The silent run has its own code for it, 11.
    tree.Write(Dist(u"KumoyomiSaverSetUp.exe"), "new setup");
    const auto before = tree.AllFiles();
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    form.ButtonInstClick();
    EXPECT_EQ(system.errors, std::vector<std::u16string>{std::u16string(kNotExtractedMessage)});
    EXPECT_EQ(system.retries_offered, std::vector<bool>{false});
    EXPECT_EQ(tree.AllFiles(), before);
    EXPECT_FALSE(tree.DirectoryExists(kData));
    EXPECT_FALSE(tree.DirectoryExists(u"C:\\MarlinBenchWorks"));
    EXPECT_EQ(form.InstallSilently(), 11);
  }
  // The saver in use (the screen saver settings' preview holds it): close it and try again.
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed, then 再試行" : "キャンセル");
    TreeFileSystem tree;
    RecordingSystem system;
    LayOutDistribution(tree);
    LayOutInstallation(tree);
    tree.in_use.insert(In(kWin, u"くもよみセーバー.scr"));
    // One retry for the user who closes the preview, none for the one who cancels.
    system.retries_left = closed ? 1 : 0;
    // Lifts the mark between the error and the second attempt. The lambda refers to tree, which
    // lives as long as the loop body.
    system.before_retry = [&] { tree.in_use.clear(); };
    SetupForm form(tree, system, ShippedTable());
    form.FormCreate(kDist);
    form.ButtonInstClick();
    // One error in both runs: after the retry the saver can be replaced, and cancelling does not
    // bring up a second message.
    ASSERT_EQ(system.errors.size(), 1u);
    EXPECT_EQ(system.retries_offered, std::vector<bool>{true});
    const std::u16string& text = system.errors[0];
    EXPECT_NE(text.find(kSaverInUseAdvice), std::u16string::npos);
    EXPECT_NE(text.find(u"くもよみセーバー.scr（ほかのプログラムが使用中です）"), std::u16string::npos)
        << Utf16ToUtf8(text);
    EXPECT_EQ(tree.Read(In(kWin, u"くもよみセーバー.scr")), closed ? "new saver" : "old saver");
    EXPECT_EQ(system.messages, closed ? std::vector<std::u16string>{std::u16string(kInstalledMessage)}
                                      : std::vector<std::u16string>{});
    EXPECT_EQ(system.closed, 1);
  }
  // Every other failure names the file and the reason, and offers no retry.
  struct {
    const char* name;
    void (*arrange)(TreeFileSystem&);
    // The path named is the destination, even when reading the source broke off; only a missing
    // source is named by its own path. The reason follows in full-width brackets.
    std::u16string says;
  } cases[] = {
      {"access denied", [](TreeFileSystem& t) { t.refused.insert(In(kData, u"data.qda")); },
       In(kData, u"data.qda") + u"（アクセスが拒否されました）"},
      {"disk full", [](TreeFileSystem& t) { t.disk_full.insert(In(kData, u"hit.wav")); },
       In(kData, u"hit.wav") + u"（ディスクの空きが足りません）"},
      {"no saver beside the installer", [](TreeFileSystem& t) { fs::remove(t.Local(Dist(u"くもよみセーバー.scr"))); },
       Dist(u"くもよみセーバー.scr") + u"（ファイルが見つかりません）"},
      {"a read that breaks off",
       [](TreeFileSystem& t) { t.fail_part_way.insert(Dist(u"KumoyomiSaverData\\seikai.wav")); },
       In(kData, u"seikai.wav") + u"（最後まで読み取れません）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installer run(c.arrange);
    auto& [tree, system, form] = run;
    form.ButtonInstClick();
    ASSERT_EQ(system.errors.size(), 1u);
    EXPECT_NE(system.errors[0].find(c.says), std::u16string::npos) << Utf16ToUtf8(system.errors[0]);
    // A retry is offered for the saver in use, since the user can change that at once, and not for
    // these causes.
    EXPECT_EQ(system.retries_offered, std::vector<bool>{false});
  }
}

TEST(SetupForm, NothingOpensWithTheInstallersRights) {
  // Without a desktop shell to open them as the user, the messages say where to look.
  TreeFileSystem tree;
  RecordingSystem system;
  system.desktop_shell = false;
  // The user asks for the settings, so both things the installer would open are tried and both
  // fail.
  system.open_settings = true;
  LayOutDistribution(tree);
  SetupForm form(tree, system, ShippedTable());
  form.FormCreate(kDist);
  form.ButtonInstClick();
  // The order matters: the success text, then the settings, then the help text. The last message
  // points to the installed ReadMe.txt, and the check below makes sure it is there.
  EXPECT_EQ(system.messages,
            (std::vector<std::u16string>{std::u16string(kInstalledMessage), std::u16string(kSettingsNotOpened),
                                         std::u16string(kReadMeElsewhere) + In(kData, u"ReadMe.txt")}));
  EXPECT_TRUE(tree.FileExists(In(kData, u"ReadMe.txt")));
}

TEST(SetupForm, CommandLines) {
  struct {
    std::vector<std::u16string> args;
    SetupMode mode;
    // Set whenever /S is among the arguments, also when another one is unknown: a script's run
    // then gets a log line and no window that waits for a click. "/Sx" is not /S and leaves it
    // false.
    bool silent;
  } cases[] = {
      {{}, SetupMode::kWindow, false},
      {{u"/S"}, SetupMode::kInstallSilent, true},
      {{u"/s"}, SetupMode::kInstallSilent, true},
      {{u"/uninstall"}, SetupMode::kUninstall, false},
      {{u"/UNINSTALL", u"/S"}, SetupMode::kUninstallSilent, true},
      {{u"/S", u"-uninstall"}, SetupMode::kUninstallSilent, true},
      {{u"/x"}, SetupMode::kUsage, false},
      {{u"/S", u"/quiet"}, SetupMode::kUsage, true},
      {{u"/Sx"}, SetupMode::kUsage, false},
  };
  for (const auto& c : cases) {
    const SetupRequest r = ParseSetupArgs(c.args);
    EXPECT_EQ(r.mode, c.mode) << c.args.size();
    EXPECT_EQ(r.silent, c.silent) << c.args.size();
  }
  // The usage changes nothing: a window's message, or a silent run's log line.
  TreeFileSystem tree;
  RecordingSystem system;
  SetupForm form(tree, system, ShippedTable());
  // Called without FormCreate, so showing the usage may not depend on anything prepared there.
  EXPECT_EQ(form.Usage(false), 1);
  EXPECT_EQ(system.messages, std::vector<std::u16string>{std::u16string(kUsageMessage)});
  EXPECT_EQ(form.Usage(true), 1);
  ASSERT_EQ(system.logs.size(), 1u);
  EXPECT_EQ(system.logs[0].size(), 1u);
  EXPECT_TRUE(tree.AllFiles().empty());
}

}  // namespace
}  // namespace kumoyomi::setup
