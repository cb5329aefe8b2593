// Texts on screen: the meanings and readings of the game's idioms, the music title and the
// Ctrl hint, each a text texture over a translucent panel of its own.
#include <algorithm>

#include "saver/show/show_impl.h"

namespace kumoyomi {

std::u16string KumoyomiShowImpl::FitTextureWidth(const std::u16string& text, kumoyomi::TextWriter& writer,
                                                 bool keep_end, int& width) {
  const int max_width = graphics.MaxTextureWidth();
  auto piece = [&](size_t n) { return keep_end ? text.substr(text.size() - n) : text.substr(0, n); };
  width = writer.TextWidth(text) + 3;
  if (width <= max_width) return text;
  // The longest piece that fits, found by halving: widths grow with the length.
  size_t fits = 0, too_long = text.size();
  while (too_long - fits > 1) {
    const size_t mid = fits + (too_long - fits) / 2;
    if (writer.TextWidth(piece(mid)) + 3 <= max_width)
      fits = mid;
    else
      too_long = mid;
  }
  std::u16string cut = piece(fits);
  // Never half a surrogate pair at the cut.
  if (keep_end && !cut.empty() && cut.front() >= 0xDC00 && cut.front() <= 0xDFFF) cut.erase(0, 1);
  if (!keep_end && !cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF) cut.pop_back();
  width = writer.TextWidth(cut) + 3;
  return cut;
}

void KumoyomiShowImpl::TextToTexture(Texture& texture, const std::u16string& full_text,
                                     kumoyomi::TextWriter& writer) {
  if (full_text.empty()) return;
  texts_[&texture] = {full_text, &writer};
  // A texture wider than the device allows cannot be made: keep the end that shows, the
  // right end of a right-aligned meaning line, the start of any other text.
  bool right_aligned = false;
  Texture* panel = nullptr;
  uint32_t panel_color = 0;
  for (int j = 0; j < 9; ++j)
    if (&texture == MeaningTextures[j]) panel = MeaningPanels[j], panel_color = kMeaningPanelColor, right_aligned = true;
  for (int k = 0; k < 3; ++k)
    if (&texture == ReadingTextures[k]) panel = ReadingPanels[k], panel_color = kReadingPanelColor;
  if (&texture == BgmMessageTexture) panel = BgmMessagePanel, panel_color = kBgmPanelColor;
  if (&texture == CtrlHintTexture) panel = CtrlHintPanel, panel_color = kHintPanelColor;
  if (&texture == PassWordHintTexture) panel = PassWordHintPanel, panel_color = kPassWordHintPanelColor;
  if (&texture == CapsLockHintTexture) panel = CapsLockHintPanel, panel_color = kPassWordHintPanelColor;

  int width = 0;
  const std::u16string text = FitTextureWidth(full_text, writer, right_aligned, width);
  const int height = writer.TextHeight(text);
  if (panel) {
    panel->SetSize(width, height);
    panel->FillRect(0, 0, width, height, panel_color);
  }
  texture.SetSize(width, height);
  texture.FillRect(0, 0, width, height, 0);
  writer.WriteText(texture, 0, 0, text);
}

void KumoyomiShowImpl::SplitMeaning() {
  for (int k = 0; k < 3; ++k) {
    const std::u16string& m = Catalogue.Meaning(Draw->GameNumbers[k]);
    std::u16string lines[3];
    if (m.size() > 26) {
      lines[0] = m.substr(0, 13);
      lines[1] = m.substr(13, 13);
      lines[2] = m.substr(26);
    } else if (m.size() >= 14) {
      lines[0] = m.substr(0, 13);
      lines[1] = m.substr(13);
    } else {
      lines[0] = m;
    }
    for (int j = 0; j < 3; ++j) {
      MeaningLines[3 * k + j] = lines[j];
      TextToTexture(*MeaningTextures[3 * k + j], lines[j], *SmallTextWriter);
    }
  }
}

void KumoyomiShowImpl::DrawMeanings() {
  for (int k = 0; k < 3; ++k) {
    if (IdiomDone[k] != 1 && !MeaningAlways) continue;
    for (int j = 0; j < 3; ++j) {
      if (MeaningLines[3 * k + j].empty()) continue;
      const int32_t y = 60 + 120 * k + 20 * j;
      const Texture& panel = *MeaningPanels[3 * k + j];
      const Texture& text = *MeaningTextures[3 * k + j];
      DrawSprite(panel, ScreenWidth - panel.Width() - 3, y, kOpaqueWhite);
      DrawSprite(text, ScreenWidth - text.Width() - 3, y, IdiomDone[k] == 1 ? kMeaningDoneColor : kMeaningOpenColor);
    }
  }
}

void KumoyomiShowImpl::DrawReadings() {
  for (int k = 0; k < 3; ++k) {
    if (IdiomDone[k] != 1) continue;
    DrawSprite(*ReadingPanels[k], ScreenHeight, 120 * k + 3, kOpaqueWhite);
    DrawSprite(*ReadingTextures[k], ScreenHeight, 120 * k + 3, kBlack);
  }
}

void KumoyomiShowImpl::DrawMusicTitle() {
  DrawSprite(*BgmMessagePanel, 5, 450, kOpaqueWhite);
  DrawSprite(*BgmMessageTexture, 5, 450, kBgmTextColor);
}

void KumoyomiShowImpl::DrawCtrlHint() {
  // 640, not the screen width: the hint sits at the right edge of the 640-pixel layout.
  const int32_t x = 640 - CtrlHintTexture->Width() - 5;
  DrawSprite(*CtrlHintPanel, x, 450, kOpaqueWhite);
  DrawSprite(*CtrlHintTexture, x, 450, kHintTextColor);
}

void KumoyomiShowImpl::DrawPassWordHint() {
  // In the Ctrl hint's colours, centred over the pool.
  const int32_t x = std::max(0, (ScreenHeight - PassWordHintTexture->Width()) / 2);
  DrawSprite(*PassWordHintPanel, x, kPassWordHintY, kOpaqueWhite);
  DrawSprite(*PassWordHintTexture, x, kPassWordHintY, kHintTextColor);
  DrawCapsLockHint(x);
}

void KumoyomiShowImpl::DrawCapsLockHint(int32_t x) {
  // Asked each frame: the user may press Caps Lock while the hint shows.
  const bool on = host.CapsLockOn();
  if (on && !CapsLockHintShown) Trace("hint", "capslock");
  CapsLockHintShown = on;
  if (!on) return;
  const int32_t y = kPassWordHintY + PassWordHintPanel->Height() + 2;
  DrawSprite(*CapsLockHintPanel, x, y, kOpaqueWhite);
  DrawSprite(*CapsLockHintTexture, x, y, kHintTextColor);
}

}  // namespace kumoyomi
