// The settings dialog's decisions, driven through a fake of everything outside it: what each
// event does to the controls, which system dialog opens, and what reaches settei.ini.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "saver/settings/ini_file.h"
#include "saver/settings/password.h"
#include "saver/settings/settings_dialog.h"
#include "saver/settings/show_settings.h"

namespace kumoyomi {
namespace {

using DlgCtl = DialogControl;
// FileExists knows these two paths by exact comparison and reports every other path as missing, so
// a form that built the folder or file name differently would see neither.
const std::u16string kDir = u"C:\\MarlinBenchWorks\\KumoyomiSaverData";
const std::u16string kIni = kDir + u"\\settei.ini";

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

// Also the folders the music search walks.
class FakeHost : public SettingsDialogHost, public FolderLister {
 public:
  // ReadSettings turns nullopt into an empty ProfileText, so a missing file reads as one without
  // keys. The optional itself stays empty until the first accepted write, which lets a test tell
  // "no file" from "empty file".
  std::optional<ProfileText> file;  // nullopt: no settei.ini
  bool dir_exists = true;
  // Compared with writes before each write: at 2, the writes with index 0 and 1 go through, the
  // third throws and writes stays at 2. A value of 0 or more also makes CreateFolders leave
  // dir_exists as it was.
  int refuse_from = -1;  // writes from this index on are refused
  // Counts accepted writes only, a registered password among them, since StorePassWord goes
  // through UpdateSettings.
  int writes = 0;
  // Events in the order they happen. Many tests compare the whole list, so logging one more kind
  // of event here changes what they expect.
  std::vector<std::string> log;
  // Answers of the system dialogs, taken in order; a missing answer is a cancel.
  std::vector<std::optional<std::u16string>> file_answers, folder_answers, font_answers;
  // Keys are paths as the walk asks for them, with a backslash at the end, such as D:\M\. A key
  // without it is not found and the folder lists as empty.
  std::map<std::u16string, std::vector<FolderEntry>> tree;
  std::map<std::u16string, FolderId> folder_ids;  // folders that can be told apart
  // The answer OpenWebPage gives. The cases below show that 33 and 42 pass silently and that 32
  // and lower bring a message.
  int64_t web_result = 42;
  // The controls as the window would show them when the folder browser opens.
  std::vector<ControlState> at_browser;
  // ChooseMusicFolder reads the controls through this pointer, so it must be set before a browser
  // can open. Dialog sets it; tests that build a bare form around a host may leave it null only
  // because they open no browser.
  TKumoyomiSaverSetteiForm* form = nullptr;

  std::u16string ExeDir() override { return u"C:\\Saver\\"; }
  std::u16string SettingsDir() override { return kDir; }
  // An unreadable settei.ini still exists. That is what separates it from a fresh machine, where
  // the file is simply absent.
  bool FileExists(const std::u16string& path) override {
    if (path == kDir) return dir_exists;
    if (path == kIni) return file.has_value() || unreadable;
    return false;
  }
  // The call is logged even when the folder is not made, so tests can count attempts as well as
  // successes.
  void CreateFolders(const std::u16string& path) override {
    log.push_back("mkdir " + U8(path));
    if (refuse_from < 0) dir_exists = true;
  }
  bool unreadable = false;  // settei.ini exists but cannot be read
  // UpdateSettings does not look at this flag, unlike unreadable, which makes both reading and
  // writing fail.
  bool reads_held = false;   // reads find it held by another program, writes do not
  // Three outcomes to keep apart: nullopt when the file cannot be read, an empty text when there
  // is no file, otherwise a copy that the caller can change without touching the stored one.
  std::optional<ProfileText> ReadSettings() override {
    if (unreadable || reads_held) return std::nullopt;
    return file ? *file : ProfileText();
  }
  // The refusal comes first, before the count goes up and before a missing file is created. A
  // refused first write therefore leaves file empty, which the registration test relies on.
  void UpdateSettings(const std::function<void(ProfileText&)>& edit) override {
    if (unreadable || (refuse_from >= 0 && writes >= refuse_from)) throw IniWriteError(kIni);
    ++writes;
    if (!file) file.emplace();
    edit(*file);
  }
  void StorePassWord(std::string_view password) override {
    static constexpr std::array<uint8_t, 16> kSalt{1, 2, 3};
    // The qualified name is needed: inside this class the plain name finds this member, not the
    // free function that edits the ProfileText. If the write is refused, the exception leaves
    // before "store" is logged.
    UpdateSettings([&](ProfileText& t) { kumoyomi::StorePassWord(t, password, kSalt, 1000); });
    log.push_back("store");
  }
  // Removes the answer it returns, so a second dialog of the same kind gets the next one. With
  // none left it returns T(), which for an optional is nullopt, a cancel.
  template <typename T>
  static T Take(std::vector<T>& answers) {
    if (answers.empty()) return T();
    T a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::optional<std::u16string> ChooseMusicFile() override {
    log.push_back("open-file");
    return Take(file_answers);
  }
  std::optional<std::u16string> ChooseMusicFolder() override {
    log.push_back("browse");
    at_browser.clear();
    // The states are stored in the order of kDialogDesign, but the browser test looks them up by
    // int(id). Both agree only while the table's rows stand in the order of the enumeration.
    for (const ControlDesign& d : kDialogDesign) at_browser.push_back(form->State(d.id));
    return Take(folder_answers);
  }
  std::optional<std::u16string> ChooseFontFace() override {
    log.push_back("font");
    return Take(font_answers);
  }
  // A folder that is not in the tree is logged and then lists as empty, so a test sees each folder
  // the search asked for, known or not.
  std::vector<FolderEntry> ListFolder(const std::u16string& folder) override {
    log.push_back("list " + U8(folder));
    auto it = tree.find(folder);
    return it == tree.end() ? std::vector<FolderEntry>{} : it->second;
  }
  // Without an entry a folder has no identity, and the walk has only the link marks of the listing
  // to go by.
  std::optional<FolderId> IdentifyFolder(const std::u16string& folder) override {
    auto it = folder_ids.find(folder);
    return it == folder_ids.end() ? std::nullopt : std::optional<FolderId>(it->second);
  }
  void ShellOpen(const std::u16string& path) override { log.push_back("shell " + U8(path)); }
  int64_t OpenWebPage(const std::u16string& url) override {
    log.push_back("web " + U8(url));
    return web_result;
  }
  void ShowMessage(const std::u16string& text) override { log.push_back("message " + U8(text)); }
  void ShowError(const std::u16string& text) override { log.push_back("error " + U8(text)); }
  // Tests read the controls from form.State, so there is nothing to draw.
  void ShowStateNow() override {}
  bool stop_search = false;  // the user stops the search before it ends
  // Runs the search at once on the calling thread, with this host as the lister. When stopped, the
  // search is not started, so no "list" event appears, and nullopt tells the form "stopped" rather
  // than false, "no music found".
  std::optional<bool> RunSearch(const std::function<bool(FolderLister&)>& search) override {
    if (stop_search) {
      log.push_back("search stopped");
      return std::nullopt;
    }
    return search(*this);
  }
  void FocusPassWordField() override { log.push_back("focus"); }
  void Close() override { log.push_back("close"); }

  // An absent file, an absent key and an empty value give different texts: "<no file>",
  // "<missing>" and "". That is how tests tell a key never written from one written empty.
  std::string Stored(std::u16string_view section, std::u16string_view key) const {
    if (!file) return "<no file>";
    auto v = file->Value(section, key);
    return v ? U8(*v) : "<missing>";
  }
};

// A dialog over a settings file (nullptr: none), shown, with its first half second over
// unless told otherwise.
struct Dialog {
  // The host must be declared before the form: members are built in this order, and the form is
  // given a reference to the host.
  FakeHost host;
  TKumoyomiSaverSetteiForm form{host};
  // The tests write their settings in UTF-8. They are converted to code page 932 here, so the form
  // starts from a file in that encoding, and a null pointer becomes "no file".
  explicit Dialog(const char* ini, int ticks = 10)
      : Dialog(ini ? std::optional<ProfileText>(Utf16ToSjis(Utf8ToUtf16(ini))) : std::nullopt, ticks) {}
  // The host is filled before FormShow because that is where the form reads the settings. Whatever
  // a test sets on the host afterwards applies only to later events.
  explicit Dialog(std::optional<ProfileText> ini, int ticks = 10) {
    host.form = &form;
    host.file = std::move(ini);
    form.FormShow();
    // The timer tests put 30 ticks at three seconds, so a tick is a tenth of a second and the
    // default of 10 is one second, past the half second in which a radio click opens no dialog.
    for (int i = 0; i < ticks; ++i) form.Timer1Timer();
  }
  bool Enabled(DlgCtl c) const { return form.State(c).enabled; }
  bool Visible(DlgCtl c) const { return form.State(c).visible; }
  bool Checked(DlgCtl c) const { return form.State(c).checked; }
  // The text is the whole new content of the field, not a key added to it: Type(u"kumo7") followed
  // by Type(u"x") leaves "x".
  void Type(std::u16string text) { form.EditPassWordChange(std::move(text)); }
};

TEST(SettingsDialog, OpensOnTheStoredSettings) {
  struct Case {
    const char* name;
    const char* ini;
    int bgm;
    // The flag password is the tick of the box, and row is whether the label, field and button
    // beside it are visible. The flag second_enabled is separate from second because a stored tick
    // can sit in a disabled box.
    bool name_henko, folda_henko, imi, clock, second, second_enabled, password, row;
    std::u16string field;
    std::u16string font;
  };
  // Values out of range are brought in, not dropped: Settei 5 becomes 2, -3 becomes -1 (no item),
  // and text that is no number becomes 0. The second hand's box is enabled by Visible alone.
  // ChrCount=6 fills the field with six stars, and Use=1 ticks the box only when there is a
  // password to use.
  const Case cases[] = {
      {"no file: as designed", nullptr, 0, false, false, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"empty file", "", 0, false, false, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"file chosen", "[BGM]\nSettei=1\nMusicName=C:\\m\\a.mid\n", 1, true, false, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"Settei 1 without a file", "[BGM]\nSettei=1\n", 1, true, false, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"Settei 5 clamps to 2", "[BGM]\nSettei=5\n", 2, false, true, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"Settei -3 selects none", "[BGM]\nSettei=-3\n", -1, false, false, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"Settei not a number", "[BGM]\nSettei=x\n", 0, false, false, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"clock with second hand", "[Imi]\nHyoji=1\n[Clock]\nVisible=1\nSecondVisible=1\n", 0, false, false, true, true, true, true, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"second hand without clock", "[Clock]\nVisible=0\nSecondVisible=1\n", 0, false, false, false, false, true, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"six-character password in use", "[PassWord]\nUse=1\nChrCount=6\n", 0, false, false, false, false, false, false, true, true, u"******", u"ＭＳ Ｐゴシック"},
      {"Use without a password", "[PassWord]\nUse=1\nChrCount=0\n", 0, false, false, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
      {"password stored, not in use", "[PassWord]\nUse=0\nChrCount=4\n", 0, false, false, false, false, false, false, false, false, u"****", u"ＭＳ Ｐゴシック"},
      {"font", "[Font]\nName=ＭＳ 明朝\n", 0, false, false, false, false, false, false, false, false, u"", u"ＭＳ 明朝"},
      {"vertical font: as if missing", "[Font]\nName=@IPAゴシック\n", 0, false, false, false, false, false, false, false, false, u"", u"ＭＳ Ｐゴシック"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No ticks, so this is the state FormShow itself leaves.
    Dialog d(c.ini, 0);
    EXPECT_EQ(d.form.BgmIndex(), c.bgm);
    EXPECT_EQ(d.Enabled(DlgCtl::BtnNameHenko), c.name_henko);
    EXPECT_EQ(d.Enabled(DlgCtl::BtnFoldaHenko), c.folda_henko);
    EXPECT_EQ(d.Checked(DlgCtl::CheckBoxImi), c.imi);
    EXPECT_EQ(d.Checked(DlgCtl::CheckBoxClock), c.clock);
    EXPECT_EQ(d.Checked(DlgCtl::CheckBoxSecond), c.second);
    EXPECT_EQ(d.Enabled(DlgCtl::CheckBoxSecond), c.second_enabled);
    EXPECT_EQ(d.Checked(DlgCtl::CheckBoxPassWord), c.password);
    for (DlgCtl row : {DlgCtl::LblPassWord, DlgCtl::EditPassWord, DlgCtl::BtnPassWord})
      EXPECT_EQ(d.Visible(row), c.row);
    // Disabled even where the row is visible, because the stars of a stored password are not a new
    // password to register.
    EXPECT_FALSE(d.Enabled(DlgCtl::BtnPassWord));
    EXPECT_EQ(d.form.PassWordText(), c.field);
    EXPECT_EQ(d.form.State(DlgCtl::LblFont).caption, c.font);
    EXPECT_EQ(d.form.FontFace(), c.font);
    EXPECT_EQ(d.form.State(DlgCtl::LblPassWord).caption, u"パスワード\r(半角英数文字)");
    EXPECT_FALSE(d.Visible(DlgCtl::LblKakunin));
    EXPECT_TRUE(d.form.FormShown());
    // Opening opens no dialog and writes nothing; a ticked password box takes the focus.
    for (const std::string& event : d.host.log) EXPECT_EQ(event, "focus");
    EXPECT_EQ(d.host.writes, 0);
  }
}

TEST(SettingsDialog, OpensWithTheSwitchTo640x480AsStored) {
  struct Case {
    const char* ini;
    bool ticked;
  };
  // The value is read as a number and any other than 0 ticks the box, so 2 ticks it, while the
  // text x counts as 0 and does not.
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"[Gamen]\nKirikae=0\n", false},
                        Case{"[Gamen]\nKirikae=1\n", true}, Case{"[Gamen]\nKirikae=x\n", false},
                        Case{"[Gamen]\nKirikae=2\n", true}}) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    Dialog d(c.ini, 0);
    EXPECT_EQ(d.Checked(DlgCtl::CheckBoxKirikae), c.ticked);
    EXPECT_TRUE(d.Enabled(DlgCtl::CheckBoxKirikae));
    EXPECT_EQ(d.host.writes, 0);
  }
}

TEST(SettingsDialog, MusicLabelsShowShortenedPaths) {
  Dialog d("[BGM]\nMusicName=C:\\Music\\1234567890\\abc.mid\nMusicFolda=C:\\Music\\123456789012345\n");
  // Only the caption is shortened. The form keeps the full path, which is what OK writes.
  EXPECT_EQ(d.form.ChosenMusicName(), u"C:\\Music\\1234567890\\abc.mid");
  // The path has 27 characters and the caption 25: the first 5, three dots and the last 17. The
  // folder path below has 24 and is shown whole.
  EXPECT_EQ(d.form.State(DlgCtl::LblMusicName).caption, u"C:\\Mu...234567890\\abc.mid");
  EXPECT_EQ(d.form.State(DlgCtl::LblMusicFolda).caption, u"C:\\Music\\123456789012345");
}

TEST(SettingsDialog, RadioGroupOpensTheDialogOfItsChoice) {
  struct Case {
    const char* name;
    const char* ini;
    int ticks;
    int item;
    std::vector<std::optional<std::u16string>> file_answers, folder_answers;
    int bgm;
    bool name_henko, folda_henko;
    std::vector<std::string> log;
  };
  std::map<std::u16string, std::vector<FolderEntry>> tree = {{u"D:\\M\\", {{u"a.mp3", false}}}};
  // Four ticks are still inside the first half second and five are just past it. The two cancels
  // differ: without a file the selection falls back to 0, while without a folder it stays on 2.
  // Clicking the item already selected opens nothing, even when no file has been chosen.
  const Case cases[] = {
      {"first half second: selection only", nullptr, 4, 1, {}, {}, 1, false, false, {}},
      {"file item, none chosen, cancelled", nullptr, 5, 1, {std::nullopt}, {}, 0, false, false, {"open-file"}},
      {"file item, none chosen, confirmed", nullptr, 5, 1, {u"D:\\a.mid"}, {}, 1, true, false, {"open-file"}},
      {"file item, one chosen before", "[BGM]\nMusicName=D:\\a.mid\n", 5, 1, {}, {}, 1, true, false, {}},
      {"folder item, none chosen, cancelled", nullptr, 5, 2, {}, {std::nullopt}, 2, false, true, {"browse"}},
      {"folder item, music found", nullptr, 5, 2, {}, {u"D:\\M"}, 2, false, true, {"browse", "list D:\\M\\"}},
      {"folder item, one chosen before", "[BGM]\nSettei=1\nMusicFolda=D:\\M\n", 5, 2, {}, {}, 2, false, true, {}},
      {"back to none", "[BGM]\nSettei=2\nMusicFolda=D:\\M\n", 5, 0, {}, {}, 0, false, false, {}},
      {"the selected item again", "[BGM]\nSettei=1\n", 5, 1, {}, {}, 1, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d(c.ini, c.ticks);
    // Answers and folders can be set after opening because FormShow asks for none of them. An
    // answer left unused would show only as an event missing from the log.
    d.host.file_answers = c.file_answers;
    d.host.folder_answers = c.folder_answers;
    d.host.tree = tree;
    d.form.ClickBgmItem(c.item);
    EXPECT_EQ(d.form.BgmIndex(), c.bgm);
    EXPECT_EQ(d.Enabled(DlgCtl::BtnNameHenko), c.name_henko);
    EXPECT_EQ(d.Enabled(DlgCtl::BtnFoldaHenko), c.folda_henko);
    EXPECT_EQ(d.host.log, c.log);
  }
}

TEST(SettingsDialog, TimerStopsAtThreeSeconds) {
  Dialog d(nullptr, 0);
  EXPECT_TRUE(d.form.TimerRunning());
  // The boundary: 29 ticks leave the timer running and the 30th stops it. A tick that still
  // arrives afterwards is not counted, so the count stays at 30.
  for (int i = 0; i < 29; ++i) d.form.Timer1Timer();
  EXPECT_TRUE(d.form.TimerRunning());
  d.form.Timer1Timer();
  EXPECT_FALSE(d.form.TimerRunning());
  d.form.Timer1Timer();
  EXPECT_EQ(d.form.TimerTicks(), 30);
}

TEST(SettingsDialog, MusicFileChoice) {
  // Cancelled with a file chosen before: nothing changes.
  Dialog d("[BGM]\nSettei=1\nMusicName=D:\\old.mid\n");
  // An explicit cancel. The steps below share one dialog, and each starts from the state the one
  // before left.
  d.host.file_answers = {std::nullopt};
  d.form.ClickButton(DlgCtl::BtnNameHenko);
  EXPECT_EQ(d.form.ChosenMusicName(), u"D:\\old.mid");
  EXPECT_EQ(d.form.BgmIndex(), 1);
  EXPECT_TRUE(d.Enabled(DlgCtl::BtnNameHenko));
  // Confirmed: the new file and its label.
  d.host.file_answers = {u"E:\\Very long folder name\\and another\\song.mp3"};
  d.form.ClickButton(DlgCtl::BtnNameHenko);
  EXPECT_EQ(d.form.ChosenMusicName(), u"E:\\Very long folder name\\and another\\song.mp3");
  // The same rule as for any long path: the first 5 characters, three dots and the last 17,
  // wherever the cut falls within a folder name.
  EXPECT_EQ(d.form.State(DlgCtl::LblMusicName).caption, u"E:\\Ve... another\\song.mp3");
  // A disabled button does nothing.
  d.form.ClickBgmItem(0);
  d.form.ClickButton(DlgCtl::BtnNameHenko);
  // Only the two clicks on the enabled button opened a dialog. Choosing item 0 disabled it, so the
  // third click left no event.
  EXPECT_EQ(d.host.log, (std::vector<std::string>{"open-file", "open-file"}));
}

TEST(SettingsDialog, SearchMusicFileWalksTheWholeTree) {
  using Tree = std::map<std::u16string, std::vector<FolderEntry>>;
  struct Case {
    const char* name;
    Tree tree;
    bool found;
  };
  // A name counts when the part after its last dot is exactly mid or mp3 in lower case: b.txt.mp3
  // counts, while a.mid.txt, SONG.MID and a.midi do not. A folder called x.mid is walked, not
  // taken for a song.
  const Case cases[] = {
      {"empty folder", {{u"R\\", {{u".", true}, {u"..", true}}}}, false},
      {"mp3 four levels down",
       {{u"R\\", {{u".", true}, {u"..", true}, {u"a", true}, {u"x.txt", false}}},
        {u"R\\a\\", {{u"b", true}}}, {u"R\\a\\b\\", {{u"c", true}}}, {u"R\\a\\b\\c\\", {{u"d", true}}},
        {u"R\\a\\b\\c\\d\\", {{u"song.mp3", false}}}},
       true},
      {"mid beside", {{u"R\\", {{u"song.mid", false}}}}, true},
      {"only SONG.MID", {{u"R\\", {{u"SONG.MID", false}}}}, false},
      {"upper-case mp3", {{u"R\\", {{u"a.Mp3", false}}}}, false},
      {"last dot counts", {{u"R\\", {{u"a.mid.txt", false}, {u"b.txt.mp3", false}}}}, true},
      {"no extension", {{u"R\\", {{u"mid", false}, {u"mp3", false}}}}, false},
      {"a folder named like music", {{u"R\\", {{u"x.mid", true}}}, {u"R\\x.mid\\", {}}}, false},
      {"midi", {{u"R\\", {{u"a.midi", false}}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.tree = c.tree;
    TKumoyomiSaverSetteiForm form(host);
    EXPECT_EQ(form.SearchMusicFile(u"R"), c.found);
  }
  // The walk ends at the first music file.
  FakeHost host;
  host.tree = {{u"D:\\", {{u"a.mp3", false}, {u"sub", true}}}};
  TKumoyomiSaverSetteiForm form(host);
  EXPECT_EQ(form.SearchMusicFile(u"D:\\"), true);
  // The folder sub is never listed, since a.mp3 already answered the question. On a large tree
  // this is what keeps the search short.
  EXPECT_EQ(host.log, std::vector<std::string>{"list D:\\"});
}

// A folder holding a link back to itself: the search ends, whether the listing marks the
// link or the folder is only known again by its identity.
TEST(SettingsDialog, SearchMusicFileEndsInAFolderThatLoops) {
  struct Case {
    const char* name;
    std::vector<FolderEntry> root;
    std::map<std::u16string, FolderId> ids;
  };
  const Case cases[] = {
      {"a junction", {{u"x.txt", false}, {u"loop", true, true}}, {}},
      {"a link the listing shows as a folder", {{u"x.txt", false}, {u"loop", true}},
       {{u"R\\", {1, 9}}, {u"R\\loop\\", {1, 9}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    // Every path down the loop lists the same folder again.
    std::u16string path = u"R\\";
    // Fifty levels are filled in so that a search which followed the link would find the same
    // listing again and log more than one line, instead of stopping at an unknown path.
    for (int depth = 0; depth < 50; ++depth, path += u"loop\\") host.tree[path] = c.root;
    host.folder_ids = c.ids;
    TKumoyomiSaverSetteiForm form(host);
    EXPECT_EQ(form.SearchMusicFile(u"R"), false);
    EXPECT_EQ(host.log, std::vector<std::string>{"list R\\"});
  }
}

TEST(SettingsDialog, FolderBrowserDisablesTheDialogWhileItRuns) {
  const char* const kClockOn = "[BGM]\nSettei=2\nMusicFolda=D:\\Old\n[Clock]\nVisible=1\n[PassWord]\nUse=1\nChrCount=3\n";
  struct Case {
    const char* name;
    const char* ini;
    // Both ways in are covered because they start differently: the button needs the folder item
    // selected already, while the radio item has to select it first.
    int choose_item;  // -1: the 変更 button opens the browser, else this radio item does
    std::optional<std::u16string> answer;
    // The folder the form holds afterwards. It changes only when the search found music; a cancel,
    // a stopped search and an empty result all keep the old one.
    std::u16string chosen;
    bool message;
    bool second_enabled, second_checked;
    bool stop_search = false;  // the user stops the search of the chosen folder
  };
  // The message belongs to one outcome only, a search that ran to its end without music. A stopped
  // search proves nothing about the folder, so it is treated like a cancel.
  const Case cases[] = {
      {"cancelled", kClockOn, -1, std::nullopt, u"D:\\Old", false, true, false},
      {"the search stopped", kClockOn, -1, u"D:\\Music", u"D:\\Old", false, true, false, true},
      {"no music there", kClockOn, -1, u"D:\\Empty", u"D:\\Old", true, true, false},
      {"music found", kClockOn, -1, u"D:\\Music", u"D:\\Music", false, true, false},
      {"clock on with its second hand", "[BGM]\nSettei=2\nMusicFolda=D:\\Old\n[Clock]\nVisible=1\nSecondVisible=1\n",
       -1, u"D:\\Music", u"D:\\Music", false, true, true},
      // The second hand's box stays disabled, ticked as loaded, while the clock is off.
      {"clock off, second hand stored", "[BGM]\nSettei=2\nMusicFolda=D:\\Old\n[Clock]\nVisible=0\nSecondVisible=1\n",
       -1, u"D:\\Music", u"D:\\Music", false, false, true},
      {"clock off, cancelled", "[BGM]\nSettei=2\nMusicFolda=D:\\Old\n", -1, std::nullopt, u"D:\\Old", false, false, false},
      {"no music, then random chosen", "[BGM]\nSettei=0\n[Clock]\nVisible=0\nSecondVisible=1\n",
       2, u"D:\\Music", u"D:\\Music", false, false, true},
      {"one file, then random chosen", "[BGM]\nSettei=1\nMusicName=D:\\a.mid\n[Imi]\nHyoji=1\n",
       2, u"D:\\Empty", u"", true, false, false},
      {"no file at all, random chosen", nullptr, 2, std::nullopt, u"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d(c.ini);
    if (d.Checked(DlgCtl::CheckBoxPassWord)) {
      // Typing a valid password enables the button first. Otherwise the check that it is disabled
      // during the search, and stays so afterwards, would hold without the browser having done
      // anything.
      d.Type(u"abc");
      ASSERT_TRUE(d.Enabled(DlgCtl::BtnPassWord));
    }
    // D:\Empty does hold a file, but SONG.MID in upper case does not count as music.
    d.host.tree = {{u"D:\\Music\\", {{u"x.mid", false}}}, {u"D:\\Empty\\", {{u"SONG.MID", false}}}};
    d.host.folder_answers = {c.answer};
    d.host.stop_search = c.stop_search;
    if (c.choose_item < 0) d.form.ClickButton(DlgCtl::BtnFoldaHenko);
    else d.form.ClickBgmItem(c.choose_item);
    // Shows that the browser really opened and that the snapshot has a state for each control,
    // which the lookups by id below need.
    ASSERT_EQ(d.host.at_browser.size(), size_t(kDialogControlCount));
    // Every control the rule table names is disabled while the browser and the search run.
    for (const ControlDesign& row : kDialogDesign) {
      if (row.during_search != DuringSearch::kUntouched) {
        EXPECT_FALSE(d.host.at_browser[int(row.id)].enabled) << row.name;
      }
    }
    EXPECT_FALSE(d.host.at_browser[int(DlgCtl::LblURL)].enabled) << "the link";
    // This label appears only for the time of the search; it is hidden on opening and hidden again
    // at the end of this test.
    EXPECT_TRUE(d.host.at_browser[int(DlgCtl::LblKakunin)].visible);
    // Afterwards every one of them is back but 登録, which needs a new edit of the field, the
    // 変更 of the other music choice, and the second hand, which follows the clock.
    for (const ControlDesign& row : kDialogDesign) {
      if (row.during_search == DuringSearch::kUntouched) continue;
      // Enabled is the rule and these are its exceptions. BtnNameHenko is off because the folder
      // item is selected, even in the case that began with a file chosen.
      bool back = true;
      if (row.id == DlgCtl::BtnPassWord || row.id == DlgCtl::BtnNameHenko) back = false;
      if (row.id == DlgCtl::CheckBoxSecond) back = c.second_enabled;
      EXPECT_EQ(d.Enabled(row.id), back) << row.name;
    }
    EXPECT_EQ(d.form.BgmIndex(), 2) << "a cancelled browser keeps the selection";
    EXPECT_FALSE(d.Enabled(DlgCtl::BtnNameHenko));
    EXPECT_FALSE(d.Enabled(DlgCtl::BtnPassWord));
    EXPECT_EQ(d.Enabled(DlgCtl::CheckBoxSecond), c.second_enabled);
    // The tick must come through the disabling unchanged: with the clock off and SecondVisible=1
    // stored, the box ends disabled but still ticked.
    EXPECT_EQ(d.Checked(DlgCtl::CheckBoxSecond), c.second_checked);
    EXPECT_FALSE(d.Visible(DlgCtl::LblKakunin));
    EXPECT_EQ(d.form.ChosenMusicFolda(), c.chosen);
    EXPECT_EQ(d.form.State(DlgCtl::LblMusicFolda).caption, c.chosen);
    // rfind with position 0 tests whether the text starts with "message ". The check for an empty
    // log comes first because back() on an empty vector is undefined.
    const bool messaged = !d.host.log.empty() && d.host.log.back().rfind("message ", 0) == 0;
    EXPECT_EQ(messaged, c.message);
    if (c.message) {
      EXPECT_EQ(d.host.log.back(), "message 選択したフォルダには音楽ファイルがありません。\r「変更」ボタンをクリックして\r他のフォルダを選んでください。");
    }
  }
}

TEST(SettingsDialog, SecondHandFollowsTheClock) {
  Dialog d("[Clock]\nVisible=1\nSecondVisible=1\n");
  d.form.ClickCheckBox(DlgCtl::CheckBoxClock);
  // A click on the clock clears the second hand's tick as well as disabling its box. This differs
  // from loading, where a stored tick is kept in the disabled box.
  EXPECT_FALSE(d.Checked(DlgCtl::CheckBoxSecond));
  EXPECT_FALSE(d.Enabled(DlgCtl::CheckBoxSecond));
  d.form.ClickCheckBox(DlgCtl::CheckBoxSecond);  // disabled: no effect
  EXPECT_FALSE(d.Checked(DlgCtl::CheckBoxSecond));
  d.form.ClickCheckBox(DlgCtl::CheckBoxClock);
  EXPECT_TRUE(d.Enabled(DlgCtl::CheckBoxSecond));
  // Ticking the clock again enables the box but does not bring the old tick back.
  EXPECT_FALSE(d.Checked(DlgCtl::CheckBoxSecond));
  d.form.ClickCheckBox(DlgCtl::CheckBoxSecond);
  EXPECT_TRUE(d.Checked(DlgCtl::CheckBoxSecond));
}

TEST(SettingsDialog, RegisterNeedsAValidPassword) {
  struct Case {
    std::u16string text;
    bool enabled;
  };
  // Accepted are printable ASCII characters other than the space and the star, at least one of
  // them. The marks ! and ~ are the two ends of that range, and \x7F lies just past it. The star
  // is what the field shows in place of a password, and full-width letters are refused although
  // they look alike.
  const Case cases[] = {
      {u"", false},        {u"a", true},          {u"kumo7!~", true},  {u"a b", false},
      {u"ab*", false},     {u"*", false},         {u"ａb", false},     {u"パス", false},
      {u"a\tb", false},    {u"\x7F", false},      {u"!", true},        {u"~", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    Dialog d(nullptr);
    d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
    // Enables the button first, so that a disabled button afterwards is the answer to the text of
    // the case and not just the starting state.
    d.Type(u"valid");
    d.Type(c.text);
    EXPECT_EQ(d.Enabled(DlgCtl::BtnPassWord), c.enabled);
  }
}

TEST(SettingsDialog, PasswordBoxShowsTheRowAndStarsTheField) {
  Dialog d(nullptr);
  d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
  EXPECT_TRUE(d.Visible(DlgCtl::LblPassWord) && d.Visible(DlgCtl::EditPassWord) && d.Visible(DlgCtl::BtnPassWord));
  EXPECT_FALSE(d.Enabled(DlgCtl::BtnPassWord));
  EXPECT_EQ(d.host.log, std::vector<std::string>{"focus"});
  d.Type(u"kumo7");
  EXPECT_TRUE(d.Enabled(DlgCtl::BtnPassWord));
  d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
  EXPECT_FALSE(d.Visible(DlgCtl::LblPassWord) || d.Visible(DlgCtl::EditPassWord) || d.Visible(DlgCtl::BtnPassWord));
  EXPECT_FALSE(d.Enabled(DlgCtl::BtnPassWord));
  d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
  // Hiding and showing the row replaces the typed text by one star for each character, five for
  // kumo7. The typed password is gone from the field, so it has to be typed again before it can be
  // registered.
  EXPECT_EQ(d.form.PassWordText(), u"*****");
  EXPECT_FALSE(d.Enabled(DlgCtl::BtnPassWord));
  d.Type(u"kumo8");
  EXPECT_TRUE(d.Enabled(DlgCtl::BtnPassWord));
}

TEST(SettingsDialog, StoredStarsGiveWayToTheFirstKey) {
  struct Case {
    const char* name;
    const char* ini;
    std::function<void(Dialog&)> act;
    bool stars;                // the field holds a stored password's stars
    std::u16string label;      // the password label's caption
  };
  const std::u16string kLabel = u"パスワード\r(半角英数文字)";
  const auto nothing = [](Dialog&) {};
  const auto registered = [](Dialog& d) {
    d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
    d.Type(u"kumo7");
    d.form.ClickButton(DlgCtl::BtnPassWord);
  };
  // The stars give way to the first key, and the note that the password was registered goes with
  // them. Unticking and ticking the box alone keeps that note. In the last case nothing was
  // stored, yet the field holds stars, because hiding the row made them out of the typed text.
  const Case cases[] = {
      {"stored password", "[PassWord]\nUse=1\nChrCount=6\n", nothing, true, kLabel},
      {"stored, first key typed", "[PassWord]\nUse=1\nChrCount=6\n", [](Dialog& d) { d.Type(u"k"); }, false, kLabel},
      {"nothing stored", nullptr, [](Dialog& d) { d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord); }, false, kLabel},
      {"registered", nullptr, registered, true, u"登録しました"},
      {"registered, box unticked and ticked", nullptr,
       [&](Dialog& d) {
         registered(d);
         d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
         d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
       },
       true, u"登録しました"},
      {"registered, then typed in again", nullptr,
       [&](Dialog& d) {
         registered(d);
         d.Type(u"x");
       },
       false, kLabel},
      {"refused registration says nothing", nullptr,
       [](Dialog& d) {
         d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
         d.Type(u"kumo7");
         // Set only now, so that the registration itself is the first write to be refused.
         d.host.refuse_from = 0;
         d.form.ClickButton(DlgCtl::BtnPassWord);
       },
       false, kLabel},
      {"typed, unticked and ticked: stars of typed text", nullptr,
       [](Dialog& d) {
         d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
         d.Type(u"kumo7");
         d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
         d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
       },
       true, kLabel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d(c.ini);
    c.act(d);
    EXPECT_EQ(d.form.PassWordFieldHoldsStars(), c.stars);
    EXPECT_EQ(d.form.State(DlgCtl::LblPassWord).caption, c.label);
    if (c.stars) {
      // With stars in the field the button must stay disabled, or a click could register the stars
      // in place of the password.
      EXPECT_FALSE(d.Enabled(DlgCtl::BtnPassWord));
    }
  }
  // Typed after the stars replaced them, a valid password can be registered at once.
  Dialog d("[PassWord]\nUse=1\nChrCount=6\n");
  d.Type(u"n");
  EXPECT_TRUE(d.Enabled(DlgCtl::BtnPassWord));
}

TEST(SettingsDialog, RegisterStoresAtOnceAndCancelKeepsUse) {
  struct Case {
    const char* name;
    const char* ini;
    bool dir_exists;
    std::string use_after;
  };
  // The second case begins with a password kept in the numbered keys 0 and 1. Registering must
  // replace it and remove those keys while leaving Use at 0.
  const Case cases[] = {
      {"fresh machine", nullptr, false, "<missing>"},
      {"Use stays 0", "[PassWord]\nUse=0\nChrCount=2\n0=1\n1=2\n", true, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d(c.ini);
    // Taken away after opening, so the registration itself has to create the folder before it
    // writes.
    d.host.dir_exists = c.dir_exists;
    d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
    d.Type(u"kumo7");
    d.form.ClickButton(DlgCtl::BtnPassWord);
    EXPECT_EQ(d.form.PassWordText(), u"*****") << "the typed password is wiped from the field";
    EXPECT_FALSE(d.Enabled(DlgCtl::BtnPassWord));
    ASSERT_TRUE(d.host.file);
    // Registering does not set Use; that is left to OK. It is set on a copy here, so that the
    // entry is loaded as one in use while the host's file stays as the dialog wrote it.
    const TPassWordEntry entry = LoadPassWord([&] {
      ProfileText t = *d.host.file;
      t.WriteBool(u"PassWord", u"Use", true);
      return t;
    }());
    EXPECT_TRUE(VerifyPassWord(entry, "kumo7"));
    EXPECT_EQ(d.host.Stored(u"PassWord", u"0"), "<missing>");
    d.form.ClickButton(DlgCtl::BtnCancel);
    EXPECT_EQ(d.host.Stored(u"PassWord", u"Use"), c.use_after);
    // One write in all: the registration reached the file at once, and Cancel neither added a
    // write nor undid it.
    EXPECT_EQ(d.host.writes, 1);
    EXPECT_EQ(d.host.log.back(), "close");
    EXPECT_EQ(std::count(d.host.log.begin(), d.host.log.end(), "mkdir " + U8(kDir)), c.dir_exists ? 0 : 1);
  }
}

TEST(SettingsDialog, OkWritesEveryKey) {
  struct Case {
    const char* name;
    const char* ini;
    std::function<void(Dialog&)> act;
    std::map<std::string, std::string> expected;  // "Section/Key" -> stored text
  };
  const auto nothing = [](Dialog&) {};
  // OK writes what the form holds, not the text it read: Settei=-3 was loaded as -1 and is written
  // as -1. Item 2 without a folder is written as 0. Use becomes 1 only with the box ticked over a
  // stored password, so a count of 0, below 0 or no number gives 0 however the box stands, and the
  // odd count itself stays as it was.
  const Case cases[] = {
      {"fresh machine", nullptr, nothing,
       {{"Font/Name", "ＭＳ Ｐゴシック"}, {"BGM/Settei", "0"}, {"BGM/MusicName", ""}, {"BGM/MusicFolda", ""},
        {"Imi/Hyoji", "0"}, {"Clock/Visible", "0"}, {"Clock/SecondVisible", "0"}, {"Gamen/Kirikae", "0"},
        {"PassWord/Use", "0"}}},
      {"the switch to 640x480 ticked", nullptr, [](Dialog& d) { d.form.ClickCheckBox(DlgCtl::CheckBoxKirikae); },
       {{"Gamen/Kirikae", "1"}, {"Clock/Visible", "0"}}},
      {"the switch stored, unticked", "[Gamen]\nKirikae=1\n", [](Dialog& d) { d.form.ClickCheckBox(DlgCtl::CheckBoxKirikae); },
       {{"Gamen/Kirikae", "0"}}},
      {"Settei -3 writes -1", "[BGM]\nSettei=-3\n", nothing, {{"BGM/Settei", "-1"}}},
      {"Settei 5 writes 2", "[BGM]\nSettei=5\nMusicFolda=D:\\M\n", nothing, {{"BGM/Settei", "2"}, {"BGM/MusicFolda", "D:\\M"}}},
      {"random without a folder writes 0", nullptr,
       [](Dialog& d) { d.host.folder_answers = {std::nullopt}; d.form.ClickBgmItem(2); },
       {{"BGM/Settei", "0"}, {"BGM/MusicFolda", ""}}},
      {"clock, second hand, meanings", nullptr,
       [](Dialog& d) {
         d.form.ClickCheckBox(DlgCtl::CheckBoxImi);
         // The clock has to be ticked before the second hand, whose box ignores clicks while the
         // clock is off.
         d.form.ClickCheckBox(DlgCtl::CheckBoxClock);
         d.form.ClickCheckBox(DlgCtl::CheckBoxSecond);
       },
       {{"Imi/Hyoji", "1"}, {"Clock/Visible", "1"}, {"Clock/SecondVisible", "1"}}},
      {"a missing Visible is written 0", "[Clock]\nSecondVisible=1\n", nothing, {{"Clock/Visible", "0"}, {"Clock/SecondVisible", "1"}}},
      {"password box without registering", nullptr,
       [](Dialog& d) { d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord); d.Type(u"abc"); },
       {{"PassWord/Use", "0"}, {"PassWord/ChrCount", "<missing>"}}},
      {"registered and ticked", nullptr,
       [](Dialog& d) {
         d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
         d.Type(u"abc");
         d.form.ClickButton(DlgCtl::BtnPassWord);
       },
       {{"PassWord/Use", "1"}, {"PassWord/ChrCount", "3"}}},
      {"box ticked over a count below 0", "[PassWord]\nUse=1\nChrCount=-2\n",
       [](Dialog& d) { d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord); },
       {{"PassWord/Use", "0"}, {"PassWord/ChrCount", "-2"}}},
      {"box ticked over a count that is no number", "[PassWord]\nUse=1\nChrCount=x\n",
       [](Dialog& d) { d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord); },
       {{"PassWord/Use", "0"}}},
      {"stored password kept in use", "[PassWord]\nUse=1\nChrCount=6\nSalt=s\nHash=h\n", nothing,
       {{"PassWord/Use", "1"}, {"PassWord/Salt", "s"}}},
      {"font and music file", nullptr,
       [](Dialog& d) {
         d.host.font_answers = {u"IPAゴシック"};
         d.form.ClickButton(DlgCtl::BtnFont);
         d.host.file_answers = {u"D:\\曲\\a.mid"};
         d.form.ClickBgmItem(1);
       },
       {{"Font/Name", "IPAゴシック"}, {"BGM/Settei", "1"}, {"BGM/MusicName", "D:\\曲\\a.mid"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d(c.ini);
    // A machine without a settings file is taken to lack the folder too, so exactly one mkdir is
    // expected there and none where a file was given.
    d.host.dir_exists = c.ini != nullptr;
    c.act(d);
    d.form.ClickButton(DlgCtl::BtnOK);
    for (const auto& [key, value] : c.expected) {
      const size_t slash = key.find('/');
      EXPECT_EQ(d.host.Stored(Utf8ToUtf16(key.substr(0, slash)), Utf8ToUtf16(key.substr(slash + 1))), value) << key;
    }
    EXPECT_TRUE(d.form.Closed());
    EXPECT_EQ(d.host.log.back(), "close");
    EXPECT_EQ(std::count(d.host.log.begin(), d.host.log.end(), "mkdir " + U8(kDir)), c.ini ? 0 : 1);
  }
}

TEST(SettingsDialog, PasswordBoxIsUntickedByOkWithoutAStoredPassword) {
  Dialog d("[PassWord]\nUse=0\n");
  d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
  d.form.ClickButton(DlgCtl::BtnOK);
  // OK corrects the box as well as the file: nothing was registered, so the dialog ends showing
  // what it wrote, Use=0, with the row hidden.
  EXPECT_FALSE(d.Checked(DlgCtl::CheckBoxPassWord));
  EXPECT_FALSE(d.Visible(DlgCtl::EditPassWord));
}

// The file held by another program for a moment while OK writes: the stored password stays
// in force rather than being taken for none.
TEST(SettingsDialog, OkKeepsTheStoredPasswordWhileTheFileIsHeld) {
  Dialog d("[PassWord]\nUse=1\nChrCount=6\n");
  // Set after opening, so the form has loaded the password normally and only the reads made by OK
  // fail. A nullopt from ReadSettings must not count as "no password stored", or OK would write
  // Use=0 and switch the protection off.
  d.host.reads_held = true;
  d.form.ClickButton(DlgCtl::BtnOK);
  EXPECT_EQ(d.host.Stored(u"PassWord", u"Use"), "1");
  EXPECT_TRUE(d.Checked(DlgCtl::CheckBoxPassWord));
}

TEST(SettingsDialog, RefusedWriteShowsTheErrorAndKeepsTheDialogOpen) {
  // Refuses the first write, then the second and so on up to the eighth. Each round must find a
  // write to refuse, so OK has to make at least eight separate ones.
  for (int refused = 0; refused < 8; ++refused) {
    SCOPED_TRACE(refused);
    Dialog d("[Clock]\nVisible=1\n");
    d.form.ClickCheckBox(DlgCtl::CheckBoxImi);
    d.host.refuse_from = refused;
    d.form.ClickButton(DlgCtl::BtnOK);
    EXPECT_FALSE(d.form.Closed());
    EXPECT_EQ(d.host.log.back(), "error " + U8(kIni) + " に書き込めません");
    EXPECT_EQ(d.host.writes, refused) << "the writes before it stay written";
    // The meanings setting is the fifth write, index 4, so it is in the file only when the refusal
    // comes at index 5 or later. A change to the order in which OK writes has to change this
    // number.
    EXPECT_EQ(d.host.Stored(u"Imi", u"Hyoji"), refused > 4 ? "1" : "<missing>");
    // Use comes after the writes refused here, so a password setting is not switched while the
    // settings before it failed.
    EXPECT_EQ(d.host.Stored(u"PassWord", u"Use"), "<missing>");
  }
  // 登録 refused: the field keeps its text and 登録 stays available for another try.
  Dialog d(nullptr);
  d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
  d.Type(u"kumo7");
  d.host.refuse_from = 0;
  d.form.ClickButton(DlgCtl::BtnPassWord);
  EXPECT_EQ(d.host.log.back(), "error " + U8(kIni) + " に書き込めません");
  EXPECT_TRUE(d.Enabled(DlgCtl::BtnPassWord));
  // The refused write was the first one, and a refusal must not leave a new, empty file behind.
  EXPECT_FALSE(d.host.file);
}

// A music path that code page 932 cannot hold is written so that the show plays it: the file
// becomes UTF-8, whichever of OK and 登録 writes first, and nothing else is lost.
TEST(SettingsDialog, PathsOutsideCodePage932SurviveOkAndRegister) {
  // Neither é nor the emoji exists in code page 932, so writing this path in the file's old
  // encoding would lose characters and the show would look for another name.
  const std::u16string kSong = u"C:\\Musique\\Café 😀.mp3";
  const auto choose_song = [&](Dialog& d) {
    d.host.file_answers = {kSong};
    d.form.ClickBgmItem(1);
  };
  const auto register_password = [](Dialog& d) {
    // A click toggles the box, so it is clicked only when unticked; otherwise a dialog that opened
    // with a password in use would have its row hidden.
    if (!d.Checked(DlgCtl::CheckBoxPassWord)) d.form.ClickCheckBox(DlgCtl::CheckBoxPassWord);
    d.Type(u"kumo7");
    d.form.ClickButton(DlgCtl::BtnPassWord);
  };
  struct Case {
    const char* name;
    bool register_first;
  };
  for (const Case& c : {Case{"OK, then 登録 in the dialog opened again", false}, Case{"登録, then OK", true}}) {
    SCOPED_TRACE(c.name);
    // The file starts in code page 932 with a comment line and a Japanese font name, both of which
    // have to survive the change of encoding.
    Dialog d("; 手で書いた行\n[Font]\nName=ＭＳ 明朝\n[Clock]\nVisible=1\n");
    if (c.register_first) register_password(d);
    choose_song(d);
    d.form.ClickButton(DlgCtl::BtnOK);
    ASSERT_TRUE(d.form.Closed());
    ProfileText stored = *d.host.file;
    if (!c.register_first) {
      // Opened on the bytes the first dialog left, so this also checks that the form reads its own
      // UTF-8 file back.
      Dialog again(stored);
      EXPECT_EQ(again.form.ChosenMusicName(), kSong);
      register_password(again);
      again.form.ClickButton(DlgCtl::BtnOK);
      stored = *again.host.file;
    }
    const std::string bytes = stored.Bytes();
    // The byte order mark at the start is what marks the file as UTF-8.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find(Utf16ToUtf8(u"; 手で書いた行\n")), std::string::npos);
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    // Read back through the show's own functions rather than the dialog's, because the show is
    // what has to find the song, the font and the password.
    const ShowDeferredSettings deferred = ReadShowDeferredSettings(file);
    EXPECT_EQ(deferred.BgmSettei, 1);
    EXPECT_EQ(deferred.MusicName, kSong);
    const ShowStartSettings start = ReadShowStartSettings(file);
    EXPECT_EQ(start.FontName, u"ＭＳ 明朝");
    EXPECT_TRUE(start.ClockVisible);
    EXPECT_TRUE(VerifyPassWord(start.PassWordEntry, "kumo7"));
  }
}

// A settei.ini held by another program: the dialog says so and closes instead of opening on
// defaults that OK would write over every stored setting.
TEST(SettingsDialog, AnUnreadableFileIsSaidAndNothingIsWritten) {
  // Built by hand because the constructor of Dialog already runs FormShow, which would be too late
  // to make the file unreadable.
  FakeHost host;
  host.unreadable = true;
  TKumoyomiSaverSetteiForm form(host);
  host.form = &form;
  form.FormShow();
  EXPECT_TRUE(form.Closed());
  // The order matters: the error first, then the close, and no other event between them.
  EXPECT_EQ(host.log, (std::vector<std::string>{
                          "error 設定ファイル " + U8(kIni) +
                              " を読めません。\rほかのプログラムが使っている可能性があります。\r"
                              "設定は変更していません。しばらくしてから、もう一度開いてください。",
                          "close"}));
  EXPECT_EQ(host.writes, 0);
  EXPECT_FALSE(host.file);
}

TEST(SettingsDialog, ShellOpensTheIdiomFileAndTheHelp) {
  Dialog d(nullptr);
  d.form.ClickButton(DlgCtl::BtnAddWord);
  d.form.ClickButton(DlgCtl::BtnHelp);
  d.host.font_answers = {std::nullopt};
  d.form.ClickButton(DlgCtl::BtnFont);
  // The two files live in different places: the idiom file in the settings folder, the help in a
  // folder beside the program. The form builds both paths by itself, so a change of either folder
  // shows up here.
  EXPECT_EQ(d.host.log, (std::vector<std::string>{"shell " + U8(kDir) + "\\追加問題.txt",
                                                  "shell C:\\Saver\\KumoyomiSaverData\\ReadMe.txt", "font"}));
  EXPECT_EQ(d.form.State(DlgCtl::LblFont).caption, u"ＭＳ Ｐゴシック");
}

TEST(SettingsDialog, WebPageOpensOnlyWebAddresses) {
  struct Case {
    std::u16string url;
    int64_t result;
    std::vector<std::string> log;
  };
  // Opened are addresses with http or https, in any letter case, and something after the slashes.
  // The others are dropped without a message, so a local program or a script is not handed to the
  // system. Results above 32 mean success, as with ShellExecute, and 32 or less is shown with its
  // number.
  const Case cases[] = {
      {std::u16string(kWebPageAddress), 42, {"web https://marlinbenchworks.example/kumoyomi/"}},
      {u"HTTP://example.com/", 33, {"web HTTP://example.com/"}},
      {u"https://example.com/", 32, {"web https://example.com/", "message Error32"}},
      {u"https://example.com/", 2, {"web https://example.com/", "message Error2"}},
      {u"http://x", 0, {"web http://x", "message Error0"}},
      {u"file:///C:/Windows/notepad.exe", 42, {}},
      {u"C:\\Windows\\notepad.exe", 42, {}},
      {u"https://", 42, {}},
      {u"", 42, {}},
      {u"javascript:alert(1)", 42, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.url));
    FakeHost host;
    TKumoyomiSaverSetteiForm form(host, c.url);
    form.FormShow();
    host.web_result = c.result;
    form.LblURLClick();
    EXPECT_EQ(host.log, c.log);
  }
}

TEST(SettingsDialog, AddressLooksLikeALinkUnderTheMouse) {
  Dialog d(nullptr);
  EXPECT_EQ(d.form.UrlLook(), LinkLook::kNormal);
  d.form.LblURLMouseMove();
  EXPECT_EQ(d.form.UrlLook(), LinkLook::kHover);
  // The label has no event for the mouse leaving it; a move over the form around it is what ends
  // the hover look.
  d.form.FormMouseMove();
  EXPECT_EQ(d.form.UrlLook(), LinkLook::kNormal);
  EXPECT_EQ(d.form.State(DlgCtl::LblURL).caption, kWebPageAddress);
}

TEST(SettingsDialogLayout, ScalesToTheMonitorDpi) {
  struct Case {
    int dpi, width, height;
  };
  // Fractions are rounded to the nearest pixel: at 120 dpi the height is 441 * 1.25 = 551.25, so
  // 551, and at 144 dpi it is 441 * 1.5 = 661.5, so 662.
  for (const Case& c : {Case{96, 564, 441}, Case{120, 705, 551}, Case{144, 846, 662}, Case{192, 1128, 882}}) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(ScaleForDpi(kDialogClientWidth, c.dpi), c.width);
    EXPECT_EQ(ScaleForDpi(kDialogClientHeight, c.dpi), c.height);
    for (const ControlDesign& d : kDialogDesign) {
      // Sizes are rounded at each dpi, so a control that just fits at 96 could stick out of the
      // client area at another. The right and bottom edges are checked at each of them.
      EXPECT_LE(ScaleForDpi(d.left + d.width, c.dpi), c.width) << int(d.id);
      EXPECT_LE(ScaleForDpi(d.top + d.height, c.dpi), c.height) << int(d.id);
    }
  }
  EXPECT_EQ(ScaleForDpi(-12, 144), -18);
  EXPECT_EQ(ScaleForDpi(1, 144), 2);  // 1.5 rounds away from zero
}

// Tools and the end-to-end tests find a control by the name in its row: each row's name is
// its control's, and says the control's kind the way every name of the form does.
TEST(SettingsDialogLayout, EachRowCarriesItsControlsName) {
  // Written out by hand so that a row moved or copied within the table is caught. Comparing the
  // table with itself would not notice two rows that swapped names.
  const std::pair<DlgCtl, std::string_view> named[] = {
      {DlgCtl::BtnAddWord, "BtnAddWord"},     {DlgCtl::BtnFont, "BtnFont"},
      {DlgCtl::RGBGM, "RGBGM"},               {DlgCtl::BtnNameHenko, "BtnNameHenko"},
      {DlgCtl::BtnFoldaHenko, "BtnFoldaHenko"}, {DlgCtl::BtnOK, "BtnOK"},
      {DlgCtl::BtnCancel, "BtnCancel"},       {DlgCtl::CheckBoxImi, "CheckBoxImi"},
      {DlgCtl::CheckBoxClock, "CheckBoxClock"}, {DlgCtl::CheckBoxSecond, "CheckBoxSecond"},
      {DlgCtl::CheckBoxKirikae, "CheckBoxKirikae"},
      {DlgCtl::CheckBoxPassWord, "CheckBoxPassWord"}, {DlgCtl::EditPassWord, "EditPassWord"},
      {DlgCtl::BtnPassWord, "BtnPassWord"},   {DlgCtl::BtnHelp, "BtnHelp"},
      {DlgCtl::LblFont, "LblFont"},           {DlgCtl::LblMusicName, "LblMusicName"},
      {DlgCtl::LblMusicFolda, "LblMusicFolda"}, {DlgCtl::LblKakunin, "LblKakunin"},
      {DlgCtl::LblPassWord, "LblPassWord"},   {DlgCtl::Image1, "Image1"},
      {DlgCtl::LblURL, "LblURL"},
  };
  for (const auto& [control, name] : named) EXPECT_EQ(DesignOf(control).name, name);
  const auto prefix = [](ControlKind kind) -> std::string_view {
    switch (kind) {
      case ControlKind::kButton: return "Btn";
      case ControlKind::kRadioGroup: return "RG";
      case ControlKind::kCheckBox: return "CheckBox";
      case ControlKind::kEdit: return "Edit";
      case ControlKind::kLabel: return "Lbl";
      case ControlKind::kPicture: return "Image";
    }
    // Reached only by a kind the switch does not know. A name cannot begin with "?" here, so a new
    // kind without a prefix fails the check below.
    return "?";
  };
  std::set<std::string_view> seen;
  for (const ControlDesign& d : kDialogDesign) {
    EXPECT_EQ(d.name.substr(0, prefix(d.kind).size()), prefix(d.kind)) << d.name;
    // Something must follow the prefix, so a bare "Btn" is refused.
    EXPECT_GT(d.name.size(), prefix(d.kind).size()) << d.name;
    // insert gives false as its second value when the name is already in the set, which would
    // leave a search by name with two controls to choose from.
    EXPECT_TRUE(seen.insert(d.name).second) << d.name << " twice";
    // The folder search must say what it does to every control a user can reach.
    if (d.tab_stop) {
      // A reachable control left out of the rule could be used while the folder search runs and
      // change settings under it.
      EXPECT_NE(d.during_search, DuringSearch::kUntouched) << d.name;
    }
  }
}

}  // namespace
}  // namespace kumoyomi
