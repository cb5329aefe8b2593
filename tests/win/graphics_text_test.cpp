// The GDI text writer: Japanese measured and rendered as white coverage.
#include "platform/gdi_text_writer_win.h"

#include "platform/font_fallback_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <optional>
#include <vector>

namespace kumoyomi {
namespace {

struct Coverage {
  int covered = 0;   // alpha > 0
  int partial = 0;   // 0 < alpha < 255
  int not_white = 0; // covered pixels whose colour is not white
};

Coverage Measure(const Texture& t) {
  Coverage c;
  for (uint32_t p : t.pixels().argb) {
    uint32_t a = p >> 24;
    if (a == 0) continue;
    ++c.covered;
    c.partial += a < 255;
    c.not_white += (p & 0xFFFFFF) != 0xFFFFFF;
  }
  return c;
}

void Render(GdiTextWriter& writer, Texture& t, const std::u16string& text) {
  t.set_clear_color(0);
  t.SetSize(writer.TextWidth(text), writer.TextHeight(text));
  writer.WriteText(t, 0, 0, text);
}

TEST(GdiTextWriter, FontSizesFollowTheFormFont) {
  GdiTextWriter big(FontSpec{});
  EXPECT_EQ(big.font_height(), -21);
  GdiTextWriter small(FontSpec{});
  small.SetPointSize(10);
  EXPECT_EQ(small.font_height(), -13);  // 10 pt at 96 dpi
  EXPECT_GE(big.TextHeight(u"四"), 21);
  EXPECT_LT(small.TextHeight(u"四"), big.TextHeight(u"四"));
}

TEST(GdiTextWriter, WidthGrowsWithTheText) {
  GdiTextWriter writer(FontSpec{});
  const int one = writer.TextWidth(u"四");
  const int four = writer.TextWidth(u"四字熟語");
  EXPECT_GT(one, 10);
  EXPECT_GE(four, 4 * one - 4);
  EXPECT_EQ(writer.TextWidth(u""), 0);
  // Proportional face: a narrow ASCII letter is narrower than a kanji.
  EXPECT_LT(writer.TextWidth(u"i"), one);
}

TEST(GdiTextWriter, RendersJapaneseAsAntiAliasedWhite) {
  GdiTextWriter writer(FontSpec{});
  Texture a(0), b(1);
  Render(writer, a, u"四");
  Render(writer, b, u"語");
  Coverage ca = Measure(a), cb = Measure(b);
  EXPECT_GT(ca.covered, 20);
  EXPECT_GT(ca.partial, 0) << "no anti-aliased edge pixels";
  EXPECT_EQ(ca.not_white, 0);
  // Real glyphs, not one "missing character" box for both.
  EXPECT_NE(a.pixels().argb, b.pixels().argb);
  EXPECT_GT(cb.covered, ca.covered);  // 語 has more strokes than 四
}

TEST(GdiTextWriter, BlendsOverWhatTheTextureHolds) {
  GdiTextWriter writer(FontSpec{});
  Texture t(0);
  const std::u16string text = u"ＢＧＭ設定中...";
  t.set_clear_color(0xFF0000FFu);  // opaque blue
  t.SetSize(writer.TextWidth(text) + 10, writer.TextHeight(text));
  writer.WriteText(t, 5, 0, text);
  int whitened = 0;
  for (uint32_t p : t.pixels().argb) {
    EXPECT_EQ(p >> 24, 0xFFu);           // stays opaque
    EXPECT_EQ(p & 0xFF, 0xFFu);          // blue channel: blue and white both full
    whitened += ((p >> 16) & 0xFF) > 0;  // red only comes from the white text
  }
  EXPECT_GT(whitened, 20);
  // The 5-pixel margin on the left is untouched.
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(t.pixels().at(x, y), 0xFF0000FFu);
}

TEST(GdiTextWriter, ClipsToTheTexture) {
  GdiTextWriter writer(FontSpec{});
  Texture t(0);
  t.SetSize(8, 8);
  const uint64_t before = t.version();
  writer.WriteText(t, -5, -5, u"四字熟語");
  writer.WriteText(t, 100, 100, u"四字熟語");
  EXPECT_GT(t.version(), before);
  EXPECT_EQ(t.Width(), 8);
}

TEST(GdiTextWriter, ChangingTheFaceKeepsTheSize) {
  GdiTextWriter writer(FontSpec{});
  writer.SetPointSize(10);
  writer.SetFace(u"ＭＳ ゴシック");
  EXPECT_EQ(writer.font_height(), -13);
  EXPECT_GT(writer.TextWidth(u"四"), 0);
}

TEST(GdiTextWriter, AMissingOrVerticalFaceGivesWayToAProportionalJapaneseOne) {
  const std::vector<JapaneseFaceInfo> installed = JapaneseFaceInfos();
  ASSERT_FALSE(installed.empty()) << "no Japanese face on this system";
  auto pitch_of = [&](const std::u16string& face) {
    auto it = std::find_if(installed.begin(), installed.end(), [&](const JapaneseFaceInfo& f) { return f.name == face; });
    return it == installed.end() ? std::optional<bool>() : std::optional<bool>(it->fixed_pitch);
  };
  for (const std::u16string wanted : {u"No Such Face", u"@ＭＳ ゴシック"}) {
    GdiTextWriter writer(FontSpec{wanted});
    const std::u16string face = writer.Face();
    EXPECT_NE(face, wanted);
    EXPECT_EQ(pitch_of(face), std::optional<bool>(false)) << "not a proportional Japanese face";
  }
}

// The box a text covers, by the writer at 10 points: the layout's measure and the glyphs'
// bounding box at scale 1 and at 2.25 (the 1920x1080 picture).
std::string TextBox() {
  std::string line;
  for (double scale : {1.0, 2.25}) {
    GdiTextWriter writer(FontSpec{});
    writer.SetPointSize(10);
    Texture t(0, scale);
    const std::u16string text = u"パスワードを入力してください（打ち間違えたら Delete キー）";
    Render(writer, t, text);
    int left = t.PixelWidth(), top = t.PixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < t.PixelHeight(); ++y)
      for (int x = 0; x < t.PixelWidth(); ++x)
        if (t.pixels().at(x, y) >> 24) {
          left = std::min(left, x), top = std::min(top, y);
          right = std::max(right, x), bottom = std::max(bottom, y);
        }
    line += std::to_string(t.Width()) + "x" + std::to_string(t.Height()) + " glyphs " + std::to_string(left) + "," +
            std::to_string(top) + "-" + std::to_string(right) + "," + std::to_string(bottom) + "; ";
  }
  return line;
}

// Run by the test below in a process of its own: the system DPI is read at a process's start.
TEST(GdiTextWriterDpi, DISABLED_WritesItsBox) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"KUMOYOMI_TEXT_BOX", path, MAX_PATH), 0u);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  FILE* file = _wfopen(path, L"wb");
  ASSERT_TRUE(file);
  std::fprintf(file, "%d\n%s", dpi, TextBox().c_str());
  std::fclose(file);
}

// The layout's sizes are pixels whatever the system DPI: at 192 DPI (200 %) a 10-point text
// covers the same box as at 96.
TEST(GdiTextWriterDpi, TheSameBoxAtEveryDpi) {
  HKEY desktop = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop),
            ERROR_SUCCESS);
  DWORD before = 0, size = sizeof before, type = 0;
  const bool had = RegQueryValueExW(desktop, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&before), &size) ==
                   ERROR_SUCCESS;
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  wchar_t folder[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring box_file = std::wstring(folder) + L"kumoyomi_text_box.txt";
  SetEnvironmentVariableW(L"KUMOYOMI_TEXT_BOX", box_file.c_str());
  std::vector<std::string> boxes;
  for (DWORD dpi : {96u, 192u}) {
    RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    DeleteFileW(box_file.c_str());
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=GdiTextWriterDpi.DISABLED_WritesItsBox";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string text;
    if (FILE* file = _wfopen(box_file.c_str(), L"rb")) {
      char buf[512];
      size_t n = std::fread(buf, 1, sizeof buf, file);
      text.assign(buf, n);
      std::fclose(file);
    }
    const size_t eol = text.find('\n');
    ASSERT_NE(eol, std::string::npos) << "the child wrote no box at " << dpi;
    EXPECT_EQ(text.substr(0, eol), std::to_string(dpi)) << "the system did not take the DPI";
    boxes.push_back(text.substr(eol + 1));
  }
  if (had) {
    RegSetValueExW(desktop, L"LogPixels", 0, type, reinterpret_cast<const BYTE*>(&before), sizeof before);
  } else {
    RegDeleteValueW(desktop, L"LogPixels");
  }
  RegCloseKey(desktop);
  DeleteFileW(box_file.c_str());
  EXPECT_EQ(boxes[1], boxes[0]);
}

}  // namespace
}  // namespace kumoyomi
