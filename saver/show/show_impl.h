#pragma once
// The state and routines of the show. The public object (show.h) forwards to this; tests
// reach in through KumoyomiShow::impl() to set up and inspect a game.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/shipped_files.h"
#include "codec/image.h"
#include "platform/music_players.h"
#include "saver/settings/password_check.h"
#include "saver/settings/show_settings.h"
#include "saver/show/catalogue.h"
#include "saver/show/picture_loads.h"
#include "saver/show/show.h"
#include "saver/show/show_geometry.h"

namespace kumoyomi {

// Frame loop.
inline constexpr uint64_t kFrameIntervalMs = 25;
inline constexpr int64_t kSleepMarginMs = 3;
inline constexpr uint64_t kDeferredStartMs = 500;
inline constexpr int32_t kClockTickFrames = 40;
inline constexpr int32_t kSharkTurnTicks = 5;
inline constexpr uint64_t kCtrlClockMs = 60000;
inline constexpr uint64_t kNextGameMs = 5000;
inline constexpr uint64_t kPassWordHintMs = 5000;

// The pool, the balls and the shark.
inline constexpr int32_t kPoolCentre = 240;
inline constexpr int32_t kBallSize = 30;
inline constexpr int32_t kPushApart = 31;
inline constexpr int32_t kRimRadius = 195;
inline constexpr int32_t kRimPush = 5;
inline constexpr int32_t kBitePush = 10;
inline constexpr int32_t kSharkInset = 15;
inline constexpr int32_t kFlightDivisor = 40;
inline constexpr uint64_t kNoCatchMs = 2000;
inline constexpr int32_t kMouseSlack = 10;

// Colours (ARGB).
inline constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
inline constexpr uint32_t kBlack = 0xFF000000;
inline constexpr uint32_t kExplosionTint = 0x80FFFFFF;
inline constexpr uint32_t kMeaningPanelColor = 0x99FFFFFF;
inline constexpr uint32_t kMeaningOpenColor = 0xFF0000FF;
inline constexpr uint32_t kMeaningDoneColor = 0xFF800080;
inline constexpr uint32_t kReadingPanelColor = 0x9900FF00;
inline constexpr uint32_t kBgmPanelColor = 0x990000FF;
inline constexpr uint32_t kBgmTextColor = 0xFFFF0000;
inline constexpr uint32_t kHintPanelColor = 0x80FFFFFF;
inline constexpr uint32_t kHintTextColor = 0xFFD9196C;
// The clock bitmap's colours (RGB): white paper, keyed away; black and yellow hands.
inline constexpr uint32_t kClockPaper = 0xFFFFFF;
inline constexpr uint32_t kClockBlack = 0x000000;
inline constexpr uint32_t kClockYellow = 0xFFFF00;

inline constexpr char16_t kCtrlHintText[] = u"Ctrlキーを押すと1分間時計を表示します。";
inline constexpr char16_t kBgmSettingUpText[] = u"ＢＧＭ設定中...";
// The key that woke the show may already be typed: Delete first clears it.
inline constexpr char16_t kPassWordHintText[] = u"Delete キーを押してから、パスワードを入力してください";
// Opaque: the hint lies over the clock's dial, whose marks would show through.
inline constexpr uint32_t kPassWordHintPanelColor = 0xFFFFFFFF;
// Shown under the password hint while Caps Lock is on.
inline constexpr char16_t kCapsLockHintText[] = u"Caps Lock がオンです";
// Top centre over the pool: clear of the balls, the shark's circle, the answer column and the
// bottom line.
inline constexpr int32_t kPassWordHintY = 5;

// What a music job found, written on the worker and read by the show once it is done.
struct MusicJobResult {
  bool exists = false;               // the chosen file, or the music folder
  std::vector<std::u16string> list;  // the pieces of the folder tree, as the walk found them
  bool opened = false;               // the piece opened
  std::string error;                 // MCI's reason when it did not
  kumoyomi::Mp3Info info{};          // the MP3 record, as vbmp3_open left it
};
enum class MusicJobKind { kNone, kScan, kOpen };

struct TBall {
  int32_t X = 0, Y = 0;
  int32_t VX = 0, VY = 0;
  bool Free = false;
};

struct TKaitoran {
  int32_t X = 0, Y = 0;
  std::u16string Text;
};

class KumoyomiShowImpl {
 public:
  explicit KumoyomiShowImpl(const ShowServices& services);

  // Start-up and release (show_startup.cpp).
  void FormCreate();
  void FormDestroy();
  void LoadPicture(Texture& texture, const std::string& name);
  // LoadPicture, remembered for a change of scale.
  void LoadNamedPicture(Texture& texture, const std::string& name);
  // SharkTexture gets the first heading, SharkPictures all sixteen.
  void LoadSharkPictures();
  // The graphics now draw at another scale and have emptied every texture and bitmap: the
  // pictures, texts and clock hands are made again at it, the game untouched.
  void ScaleChanged();

  // Frame loop (frame_loop.cpp).
  void ApplicationEvents1Idle(bool& done);
  void RenderFrame();
  void DrawScene();
  void NewGame();
  void PickGameIdioms();
  void DrawSprite(const Texture& texture, int32_t x, int32_t y, uint32_t color);

  // Balls and shark (pool.cpp).
  void SharkStep();
  void MoveBalls();
  void MoveFreeBall(int i);
  void MoveFlyingBall(int i);
  void BounceBall(int i);
  void TestCatch(int i);
  void CatchBall(int i, int r, int c);
  void LandBall(int i);
  void DrawBalls();

  // Texts (show_texts.cpp).
  void TextToTexture(Texture& texture, const std::u16string& text, kumoyomi::TextWriter& writer);
  void SplitMeaning();
  void DrawMeanings();
  void DrawReadings();
  void DrawMusicTitle();
  void DrawCtrlHint();
  void DrawPassWordHint();
  void DrawCapsLockHint(int32_t x);

  // Input (show_input.cpp).
  void FormKeyDown(uint16_t virtual_key, bool ctrl_down);
  void FormKeyPress(char16_t ch);
  void FormMouseMove(int x, int y);
  void CloseShow(const char* cause);
  bool PassWordInForce() const;
  // A key, character or move did not end the show because of the password: say why.
  void ShowPassWordHint();
  // Once a frame: the outcome of the checks that run beside the frames (the PBKDF2 form).
  void TakePassWordChecks();

  // Clock overlay (clock_overlay.cpp) and background music (music.cpp).
  void UpdateClockHands();
  void DrawClockFace();
  void DrawHand(int width, uint32_t rgb, TPoint end);
  // The hands at HourHandEnd, MinuteHandEnd (and SecondHandEnd) onto the bitmap and texture.
  void PaintClockHands();
  // Decides the mode and hands the scan (or the check of the chosen file) to the worker.
  void MusicStart(const ShowDeferredSettings& settings);
  void MusicCheck();
  void CheckPiece();  // the end of the playing piece, and what follows it
  void MusicRelease();
  // The display went off (true) or came back: the piece holds where it is and plays on.
  void MusicPause(bool paused);
  void PickNextPiece();
  // Opens BgmFile on the worker (the failures of a row of MIDI pieces counted afresh).
  void StartPiece();
  // Opens BgmFile on the worker, as it is (no row of failures begun).
  void OpenPiece();
  // A job the worker has finished is taken up here, on the show's thread; the next may start.
  void PumpMusicJobs();
  void FinishMusicScan(const MusicJobResult& result);
  void FinishPieceOpen(const MusicJobResult& result);
  // A job runs: no player may be called, nothing new is started.
  bool MusicJobRunning() const { return MusicJob != MusicJobKind::kNone; }
  void ShowMusicTitle();
  // The piece cannot be opened: a trace line each time, a log line once per piece.
  void MusicError(const std::string& reason);

  // Text cut to fit the widest texture the device can make (TextToTexture).
  // width: the texture width the kept text needs, measured once.
  std::u16string FitTextureWidth(const std::u16string& text, kumoyomi::TextWriter& writer, bool keep_end, int& width);

  // A readable name of a texture made by the show ("background", "ball2", "meaning4", ...).
  std::string TextureName(int texture_id) const;
  // "<ms since start> <event> <details>" to the trace, if any.
  void Trace(const std::string& event, const std::string& details = {});
  std::u16string SettingsFile() const { return SettingsDir + u"\\settei.ini"; }
  // A file of the data folder beside the saver.
  std::u16string DataFile(std::u16string_view name) const {
    return ExeDir + std::u16string(kDataFolder) + u"\\" + std::u16string(name);
  }
  std::u16string ArchivePath() const { return DataFile(kArchiveFile); }

  ShowServices services;
  Host& host;
  Graphics& graphics;
  SoundChannels& sound;
  Random random;

  // Start-up.
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  int32_t MouseStartX = -1, MouseStartY = -1;
  std::u16string ExeDir, SettingsDir;
  kumoyomi::TextWriter* TextWriter = nullptr;       // ball characters, the form font
  kumoyomi::TextWriter* SmallTextWriter = nullptr;  // everything else, 10 points
  bool SecondHandVisible = false;
  TPassWordEntry PassWordEntry;
  std::unique_ptr<PassWordChecker> PassWordChecks;  // the PBKDF2 form only

  // Textures, in the order they are made.
  std::array<Texture*, 12> CharTextures{};
  std::array<Texture*, 9> MeaningTextures{}, MeaningPanels{};
  std::array<Texture*, 3> ReadingTextures{}, ReadingPanels{};
  Texture* BgmMessageTexture = nullptr;
  Texture* BgmMessagePanel = nullptr;
  Texture* CtrlHintTexture = nullptr;
  Texture* CtrlHintPanel = nullptr;
  Texture* BackgroundTexture = nullptr;
  std::array<Texture*, 4> BallTextures{};
  Texture* SharkTexture = nullptr;
  Texture* ExplosionTexture = nullptr;
  Texture* Point1Texture = nullptr;
  Texture* Point2Texture = nullptr;
  std::array<Texture*, 12> NumberTextures{};
  Texture* ClockTexture = nullptr;
  Bitmap* ClockBitmap = nullptr;
  Texture* PassWordHintTexture = nullptr;  // rendered only when a password is in force
  Texture* PassWordHintPanel = nullptr;
  Texture* CapsLockHintTexture = nullptr;  // likewise
  Texture* CapsLockHintPanel = nullptr;

  // Clock hands.
  TPoint HourHandEnd, MinuteHandEnd, SecondHandEnd;
  uint16_t LastMinute = 0;
  // The hands texture does not show the time the clock is being shown at (never drawn, or
  // drawn before the clock was last hidden): redraw it whatever the minute.
  bool ClockHandsStale = true;

  // Input.
  std::string TypedKeys;
  bool PassWordHintVisible = false;
  uint64_t PassWordHintStart = 0;  // the last input that showed it
  bool CapsLockHintShown = false;  // drawn under the password hint in the last frame

  // The sixteen shark headings, decoded and keyed once; which one SharkTexture holds.
  std::array<Image, 16> SharkPictures;      // at the graphics' scale
  std::array<TPoint, 16> SharkPictureSizes;  // their layout sizes (X wide, Y high)
  int SharkPictureShown = 0;

  // Catalogue and the current game.
  IdiomCatalogue Catalogue;
  std::optional<IdiomDraw> Draw;
  std::array<std::u16string, 9> MeaningLines;

  // Frame loop.
  uint64_t LastFrameTime = 0, StartTime = 0;
  bool Started = false;  // the time stamps are set
  bool DeferredDone = false;
  int32_t TickFrames = 0;
  int32_t SharkTurnCount = 0;
  bool GameOver = false;
  uint64_t GameOverTime = 0;
  bool CtrlClockOn = false;
  uint64_t CtrlClockStart = 0;
  bool ClockVisible = false;
  bool Closing = false;
  bool MeaningAlways = false;
  bool BgmOn = false;
  uint64_t FrameCount = 0;
  bool Destroyed = false;

  // Balls, slots, shark, explosion.
  std::array<TBall, 12> Balls;
  std::array<std::array<TKaitoran, 4>, 3> Kaitoran;
  int32_t CurrentRow = -1;
  int32_t TargetRow = 0, TargetCol = 0;
  bool BallFlying = false;
  std::array<int32_t, 3> IdiomDone{};
  int32_t SharkX = 0, SharkY = 0;
  int32_t SharkAngle = 0;
  int32_t SharkDirection = 0;
  int32_t SharkSpeed = 0;
  int32_t ExplosionX = 0, ExplosionY = 0;
  bool ExplosionVisible = false;

  // Background music (music.cpp).
  MidiPlayer* midi = nullptr;
  Mp3Player* mp3 = nullptr;
  bool BgmRandom = false;
  std::u16string BgmFile;
  std::vector<std::u16string> BgmList;
  std::vector<bool> BgmPlayed;
  int32_t BgmCount = 0;
  int32_t BgmPlayedCount = 0;
  kumoyomi::Mp3Info Mp3Info{};
  uint64_t Mp3StartTime = 0;
  uint64_t Mp3HeldAt = 0;  // when the player last held the current MP3
  int32_t MidiPollCount = 0;
  bool MusicHeld = false;     // the display is off: nothing plays or starts
  bool PieceHeld = false;     // the player holds the current piece where it was
  bool PieceWaiting = false;  // a piece is due to start once the display is back
  std::set<std::u16string> MusicErrorsLogged;
  bool Mp3LibraryNoted = false;  // the log has heard which MP3 library there is
  MusicWorker* worker = nullptr;
  Host* music_files = nullptr;
  MusicJobKind MusicJob = MusicJobKind::kNone;  // the job the worker has, until taken up
  std::shared_ptr<MusicJobResult> MusicJobOut;
  // Set when the show ends: a scan still walking stops at its next piece.
  std::shared_ptr<std::atomic<bool>> MusicCancel = std::make_shared<std::atomic<bool>>(false);
  std::vector<bool> FailedPieces;  // the MIDI pieces that failed in the row being tried
  size_t FailureCount = 0;

 private:
  Texture* MakeTexture(const std::string& name);
  std::map<int, std::string> texture_names_;
  // The archive bytes return none when the display needs no larger pictures.
  std::optional<std::vector<uint8_t>> ReadLargePictures();
  std::optional<std::vector<uint8_t>> archive_;  // held while start-up loads pictures
  std::optional<std::vector<uint8_t>> large_archive_;  // the larger pictures, likewise
  // Reads both archives once while they are held; StartPictures then prepares the named
  // pictures on worker threads (LoadPicture takes them), EndPictures lets the archives go.
  void ReadArchives();
  void StartPictures();
  void EndPictures();
  PictureBatch* pictures_ = nullptr;  // the early batch or our own
  std::unique_ptr<PictureBatch> own_pictures_;
  // Every picture texture and its entry, every text texture and what it was last given.
  std::vector<std::pair<Texture*, std::string>> picture_names_;
  std::map<Texture*, std::pair<std::u16string, kumoyomi::TextWriter*>> texts_;
  std::unique_ptr<MidiPlayer> silent_midi_;      // stand in when no player is given
  std::unique_ptr<Mp3Player> silent_mp3_;
  std::unique_ptr<MusicWorker> inline_worker_;
  bool archive_read_ = false;
  bool holding_archive_ = false;  // during FormCreate
};

}  // namespace kumoyomi
