// The idle handler: at most one frame every 25 ms, and the game cycle around it.
#include "saver/show/show_impl.h"

#include "base/text.h"

namespace kumoyomi {

void KumoyomiShowImpl::ApplicationEvents1Idle(bool& done) {
  // Too early for a frame: nothing is counted, drawn or slept here.
  if (host.NowMs() < LastFrameTime + kFrameIntervalMs) {
    done = false;
    return;
  }
  LastFrameTime = host.NowMs();
  if (services.trace_frames) Trace("frame", std::to_string(FrameCount));
  ++FrameCount;

  // A show that is closing starts no music.
  if (host.NowMs() >= StartTime + kDeferredStartMs && !DeferredDone && !Closing) {
    // If the file cannot be read, MeaningAlways keeps its value and no music starts; DeferredDone
    // is set either way, so there is no second try.
    if (auto settei = host.ReadFile(SettingsFile())) {
      const ShowDeferredSettings settings = ReadShowDeferredSettings(settei);
      MeaningAlways = settings.MeaningAlways;
      MusicStart(settings);
    }
    DeferredDone = true;
  }

  if (CtrlClockOn && host.NowMs() >= CtrlClockStart + kCtrlClockMs) {
    CtrlClockOn = false;
    ClockVisible = false;
    // Without this, the clock's next showing could begin with the hands left from this one.
    ClockHandsStale = true;
    Trace("clock", "off");
  }
  TakePassWordChecks();
  if (PassWordHintVisible && host.NowMs() >= PassWordHintStart + kPassWordHintMs) PassWordHintVisible = false;

  // The count restarts at 0 and is raised to 1 below, so ticks come kClockTickFrames frames apart;
  // they follow frames drawn, not the time of day.
  if (TickFrames == 0 || TickFrames >= kClockTickFrames) {
    if (ClockVisible) UpdateClockHands();
    TickFrames = 0;
    ++SharkTurnCount;
  } else if (ClockVisible && ClockHandsStale) {
    // Shown by Ctrl between two ticks: draw the hands now rather than show old ones.
    UpdateClockHands();
  }
  if (SharkTurnCount >= kSharkTurnTicks) {
    SharkTurnCount = 0;
    // The direction is 0 or 1, the speed 1 to 3.
    SharkDirection = random(2);
    SharkSpeed = random(3) + 1;
  }
  ++TickFrames;

  if (GameOver && host.NowMs() >= GameOverTime + kNextGameMs) {
    // Clears GameOver, so the next game is dealt once and not again on the following frame.
    NewGame();
    PickGameIdioms();
  }

  RenderFrame();

  if (BgmOn && !Closing) MusicCheck();

  // Signed, because a slow frame overruns its slot: begun at 1000 and finished at 1040, it leaves
  // -15, which unsigned would be a huge sleep.
  const int64_t remaining =
      static_cast<int64_t>(LastFrameTime + kFrameIntervalMs) - static_cast<int64_t>(host.NowMs());
  if (remaining > kSleepMarginMs) host.Sleep(static_cast<uint32_t>(remaining - kSleepMarginMs));
  done = false;
}

void KumoyomiShowImpl::RenderFrame() {
  if (!graphics.TestCooperativeLevel()) {
    host.Terminate();
    return;
  }
  graphics.BeginScene();
  DrawScene();
  graphics.RenderScene();
  graphics.EndScene();
  graphics.Present();
}

void KumoyomiShowImpl::DrawScene() {
  graphics.Clear(0);
  // Message handlers run in mid-frame, so flags tested below may differ from what the idle handler
  // saw before drawing.
  host.ProcessMessages();
  DrawSprite(*BackgroundTexture, 0, 0, kOpaqueWhite);
  if (ClockVisible) DrawClockFace();
  DrawMeanings();
  DrawReadings();
  SharkStep();
  MoveBalls();
  DrawBalls();
  if (BgmOn) DrawMusicTitle();
  if (!ClockVisible) DrawCtrlHint();
  if (PassWordHintVisible) DrawPassWordHint();
}

void KumoyomiShowImpl::NewGame() {
  GameOver = false;
  for (int i = 0; i < 12; ++i) {
    TBall& b = Balls[i];
    // Three columns and four rows, 60 apart: ball 7 starts at (210, 270).
    b.X = (i % 3) * 60 + 150;
    b.Y = (i / 3) * 60 + 150;
    b.VX = random(5) - 2;
    b.VY = random(5) - 2;
    // Each speed is -2 to 2; a ball with both at 0 would start at rest, so it gets 1 or 2 each
    // way.
    if (b.VX == 0 && b.VY == 0) {
      b.VX = random(2) + 1;
      b.VY = random(2) + 1;
    }
    b.Free = true;
  }
  for (int r = 0; r < 3; ++r) {
    IdiomDone[r] = 0;
    for (TKaitoran& k : Kaitoran[r]) k.Text.clear();
  }
  CurrentRow = -1;
  SharkSpeed = random(3) + 1;
}

void KumoyomiShowImpl::PickGameIdioms() {
  // The callback makes each ball's texture as its character is dealt, keeping CharTextures[j] in
  // step with BallChars[j].
  Draw->PickGameIdioms(random, [this](int j) { TextToTexture(*CharTextures[j], Draw->BallChars[j], *TextWriter); });
  SplitMeaning();
  std::string details;
  for (int k = 0; k < 3; ++k)
    details += std::to_string(k) + "=" + std::to_string(Draw->GameNumbers[k]) + ":" + Utf16ToUtf8(Draw->GameIdioms[k]) + " ";
  details += "balls=";
  for (const std::u16string& ch : Draw->BallChars) details += Utf16ToUtf8(ch);
  Trace("deal", details);
}

void KumoyomiShowImpl::DrawSprite(const Texture& texture, int32_t x, int32_t y, uint32_t color) {
  // Drawn at the texture's own size; callers that scale use QueueSprite directly.
  graphics.QueueSprite(texture, x, y, texture.Width(), texture.Height(), color);
}

}  // namespace kumoyomi
