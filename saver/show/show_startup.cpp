// Everything the show needs is made here, once, before the first frame.
#include <exception>

#include "base/shipped_files.h"
#include "base/text.h"
#include "codec/bmp.h"
#include "platform/font_fallback.h"
#include "saver/archive/qda.h"
#include "saver/show/picture_loads.h"
#include "saver/show/picture_sources.h"
#include "saver/show/show_impl.h"

namespace kumoyomi {

Texture* KumoyomiShowImpl::MakeTexture(const std::string& name) {
  Texture* texture = graphics.CreateTexture();
  texture_names_[texture->id()] = name;
  return texture;
}

std::string KumoyomiShowImpl::TextureName(int texture_id) const {
  auto it = texture_names_.find(texture_id);
  return it == texture_names_.end() ? "texture" + std::to_string(texture_id) : it->second;
}

std::optional<std::vector<uint8_t>> KumoyomiShowImpl::ReadLargePictures() {
  if (graphics.Scale() <= 1.0 || ChoosePictureFactor(graphics.Scale()) <= 1.0) return std::nullopt;
  return host.ReadFile(DataFile(kLargePicturesArchive));
}

void KumoyomiShowImpl::LoadPicture(Texture& texture, const std::string& name) {
  texture.set_clear_color(0);
  const std::u16string archive_path = ArchivePath();
  const std::string failure =
      name + " ＠ " + Utf16ToUtf8(archive_path) + "からの、読み込みエラー: ";
  // The archive is read once for all the pictures of start-up, and for each picture after it
  // (the show keeps no archive bytes while it runs).
  std::optional<PreparedPicture> prepared;
  if (pictures_ && pictures_->scale() == texture.Scale().s) prepared = pictures_->Take(name);
  if (!prepared) {
    std::optional<std::vector<uint8_t>> later, later_large;
    if (holding_archive_) {
      ReadArchives();
    } else {
      later = host.ReadFile(archive_path);
      later_large = ReadLargePictures();
    }
    const std::optional<std::vector<uint8_t>>& archive = holding_archive_ ? archive_ : later;
    const std::optional<std::vector<uint8_t>>& large = holding_archive_ ? large_archive_ : later_large;
    if (!archive) graphics.Fatal(failure + "ファイルを開けません");
    prepared = PreparePicture(*archive, large ? &*large : nullptr, name, texture.Scale().s);
  }
  switch (prepared->outcome) {
    case PreparedPicture::Outcome::kFatal:
      graphics.Fatal(failure + prepared->error);
      break;
    case PreparedPicture::Outcome::kBadSignature:
      graphics.Log(kBadBmpSignatureMessage);  // the texture stays as it was: empty
      break;
    case PreparedPicture::Outcome::kPixels:
      texture.LoadPixels(std::move(prepared->pixels), prepared->width, prepared->height);
      break;
  }
}

void KumoyomiShowImpl::ReadArchives() {
  if (archive_read_) return;
  archive_ = host.ReadFile(ArchivePath());
  large_archive_ = ReadLargePictures();
  archive_read_ = true;
}

void KumoyomiShowImpl::StartPictures() {
  // A batch begun early at this scale read the archives already and holds every start-up picture.
  EarlyPictures* early = services.early_pictures;
  if (early && (pictures_ = early->BatchAt(graphics.Scale()))) return;
  if (early) early->Release();  // begun at another scale
  ReadArchives();
  if (!archive_) return;  // the first picture says so
  own_pictures_ = std::make_unique<PictureBatch>(StartUpPictureNames(), *archive_,
                                                 large_archive_ ? &*large_archive_ : nullptr, graphics.Scale(),
                                                 PictureThreads());
  pictures_ = own_pictures_.get();
}

void KumoyomiShowImpl::EndPictures() {
  // Waits for the workers.
  pictures_ = nullptr;
  own_pictures_.reset();
  if (services.early_pictures) services.early_pictures->Release();
  archive_.reset();
  large_archive_.reset();
  holding_archive_ = false;
}

void KumoyomiShowImpl::LoadSharkPictures() {
  LoadPicture(*SharkTexture, "same0.bmp");
  SharkPictures[0] = SharkTexture->pixels();
  SharkPictureSizes[0] = {SharkTexture->Width(), SharkTexture->Height()};
  for (int k = 1; k < 16; ++k) {
    Texture scratch(-1, graphics.Scale());
    LoadPicture(scratch, "same" + std::to_string(k) + ".bmp");
    SharkPictures[k] = scratch.pixels();
    SharkPictureSizes[k] = {scratch.Width(), scratch.Height()};
  }
}

void KumoyomiShowImpl::ScaleChanged() {
  // Every picture again from the archive, read once for all of them.
  holding_archive_ = true;
  archive_read_ = false;
  StartPictures();
  for (const auto& [texture, name] : picture_names_) LoadPicture(*texture, name);
  LoadSharkPictures();
  SharkTexture->LoadPixels(SharkPictures[SharkPictureShown], SharkPictureSizes[SharkPictureShown].X,
                           SharkPictureSizes[SharkPictureShown].Y);
  EndPictures();
  // Every text as it was last written, and the hands as they were last drawn.
  const auto texts = texts_;
  for (const auto& [texture, written] : texts) TextToTexture(*texture, written.first, *written.second);
  if (!ClockHandsStale) PaintClockHands();
}

void KumoyomiShowImpl::LoadNamedPicture(Texture& texture, const std::string& name) {
  picture_names_.emplace_back(&texture, name);
  LoadPicture(texture, name);
}

void KumoyomiShowImpl::FormCreate() {
  // The device is already full screen at 640 x 480 (the window made it).
  holding_archive_ = true;
  archive_read_ = false;
  ScreenWidth = host.ScreenWidth();
  ScreenHeight = host.ScreenHeight();
  host.ShowCursor(false);
  MouseStartX = -1;
  MouseStartY = -1;
  host.TimeBeginPeriod();
  ExeDir = host.ExeDir();
  SettingsDir = SettingsDirFromWindowsDir(host.WindowsDir());

  const FontSpec form_font;  // ＭＳ Ｐゴシック, 21 pixels
  TextWriter = graphics.CreateTextWriter(form_font);
  SmallTextWriter = graphics.CreateTextWriter(form_font);
  SmallTextWriter->SetPointSize(10);

  for (int j = 0; j < 12; ++j) {
    CharTextures[j] = MakeTexture("char" + std::to_string(j));
    TextToTexture(*CharTextures[j], u"四", *TextWriter);
  }
  for (int j = 0; j < 9; ++j) {
    MeaningTextures[j] = MakeTexture("meaning" + std::to_string(j));
    MeaningPanels[j] = MakeTexture("meaningpanel" + std::to_string(j));
  }
  for (int k = 0; k < 3; ++k) {
    ReadingTextures[k] = MakeTexture("reading" + std::to_string(k));
    ReadingPanels[k] = MakeTexture("readingpanel" + std::to_string(k));
  }
  BgmMessageTexture = MakeTexture("bgm");
  BgmMessagePanel = MakeTexture("bgmpanel");
  CtrlHintTexture = MakeTexture("hint");
  CtrlHintPanel = MakeTexture("hintpanel");

  BackgroundTexture = MakeTexture("background");
  // Every picture is prepared on worker threads from here on, each taken where it is loaded,
  // all in their textures before the first frame.
  StartPictures();
  LoadNamedPicture(*BackgroundTexture, "Haikei.bmp");
  for (int i = 0; i < 4; ++i) {
    BallTextures[i] = MakeTexture("ball" + std::to_string(i));
    LoadNamedPicture(*BallTextures[i], "ball" + std::to_string(i) + ".bmp");
  }
  SharkTexture = MakeTexture("shark");
  // The other headings are decoded now, so that a frame only swaps pictures.
  LoadSharkPictures();
  SharkPictureShown = 0;
  SharkAngle = 0;
  ExplosionTexture = MakeTexture("explosion");
  LoadNamedPicture(*ExplosionTexture, "bakuhatu.bmp");

  // A missing file gives every default: no clock, no password. One that exists but cannot be
  // read (held by another program) is not taken for an empty one: the show goes by the
  // defaults of a missing file and says why.
  FileRead settei = host.ReadSettingsFile(SettingsFile());
  if (settei.status == FileReadStatus::kUnreadable) graphics.Log(UnreadableSettingsLogLine(SettingsFile()));
  if (settei.bytes.size() > kShowSettingsLimitBytes) graphics.Log(OversizedSettingsLogLine(SettingsFile()));
  const ShowStartSettings start_settings = ReadShowStartSettings(
      settei.status == FileReadStatus::kRead ? std::optional(std::move(settei.bytes)) : std::nullopt);
  ClockVisible = start_settings.ClockVisible;
  SecondHandVisible = start_settings.SecondHandVisible;
  PassWordEntry = start_settings.PassWordEntry;
  if (PassWordEntry.Form == PassWordForm::kPbkdf2) PassWordChecks = std::make_unique<PassWordChecker>(PassWordEntry);

  Point1Texture = MakeTexture("point1");
  LoadNamedPicture(*Point1Texture, "Point1.bmp");
  Point2Texture = MakeTexture("point2");
  LoadNamedPicture(*Point2Texture, "Point2.bmp");
  for (int i = 0; i < 12; ++i) {
    NumberTextures[i] = MakeTexture("number" + std::to_string(i));
    LoadNamedPicture(*NumberTextures[i], "No" + std::to_string(i) + ".bmp");
  }
  ClockBitmap = graphics.CreateBitmap(480, 480);
  ClockTexture = MakeTexture("clock");
  PassWordHintTexture = MakeTexture("passwordhint");
  PassWordHintPanel = MakeTexture("passwordhintpanel");
  CapsLockHintTexture = MakeTexture("capslockhint");
  CapsLockHintPanel = MakeTexture("capslockhintpanel");
  // Start-up is over with the archive; a picture loaded later reads it again.
  EndPictures();

  sound.LoadWave(kHit, DataFile(kHitWave));
  sound.LoadWave(kSeikai, DataFile(kSeikaiWave));

  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      Kaitoran[r][c].X = 35 * c + ScreenHeight;
      Kaitoran[r][c].Y = 120 * r + 23;
      Kaitoran[r][c].Text.clear();
    }

  Catalogue.FillBuiltIn();
  Catalogue.ReadUserFile(host.ReadFile(SettingsDir + u"\\" + std::u16string(kIdiomFile)));
  Draw.emplace(Catalogue);

  // A vertical face ("@") would lay every text on its side: taken as not installed.
  if (start_settings.FontName && !VerticalFace(*start_settings.FontName)) {
    for (const std::u16string& face : host.ScreenFontNames()) {
      if (face == *start_settings.FontName) {
        TextWriter->SetFace(face);
        SmallTextWriter->SetFace(face);
        break;
      }
    }
  }
  Trace("face", Utf16ToUtf8(TextWriter->Face()));

  TextToTexture(*CtrlHintTexture, kCtrlHintText, *SmallTextWriter);
  if (PassWordInForce()) TextToTexture(*PassWordHintTexture, kPassWordHintText, *SmallTextWriter);
  if (PassWordInForce()) TextToTexture(*CapsLockHintTexture, kCapsLockHintText, *SmallTextWriter);
  random.Seed(services.seed ? *services.seed : host.NowMs());
  NewGame();
  PickGameIdioms();
  LastFrameTime = host.NowMs();
  StartTime = host.NowMs();
  Started = true;
  TextToTexture(*BgmMessageTexture, kBgmSettingUpText, *SmallTextWriter);
  if (ClockVisible) Trace("clock", "on");
}

void KumoyomiShowImpl::FormDestroy() {
  if (Destroyed) return;
  Destroyed = true;
  host.TimeEndPeriod();
  graphics.ReleaseResources();  // scene, writers, textures and the clock bitmap
  sound.ReleaseWaves();
  MusicRelease();
  PassWordChecks.reset();  // waits for a check under way
  host.ShowCursor(true);
}

}  // namespace kumoyomi
