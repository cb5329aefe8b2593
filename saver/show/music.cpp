// Background music: off, one file over and over, or the pieces of a folder tree in shuffled
// cycles. MIDI plays through MCI, MP3 through the VBMP3 library; the end of an MP3 piece is
// computed from the clock, the MIDI player is asked about once a second.
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

#include "base/music_tree.h"
#include "base/shorten_path.h"
#include "base/text.h"
#include "saver/show/show_impl.h"

namespace kumoyomi {
namespace {

constexpr int32_t kMidiPollFrames = 40;
constexpr int64_t kMp3GraceMs = 1000;

// Compared exactly: "SONG.MID" is not a MIDI piece. A view, not a copy: the music check asks
// it of the current piece every frame.
bool IsMidi(const std::u16string& path) { return FileExtension(path) == u".mid"; }
bool IsMp3(const std::u16string& path) { return FileExtension(path) == u".mp3"; }

}  // namespace

void KumoyomiShowImpl::MusicStart(const ShowDeferredSettings& settings) {
  std::u16string folder;
  switch (settings.BgmSettei) {
    case 0:
      BgmOn = false;
      BgmRandom = false;
      break;
    case 1:
      BgmFile = settings.MusicName;
      BgmOn = true;
      BgmRandom = false;
      break;
    case 2:
      folder = settings.MusicFolda;
      BgmOn = true;
      BgmRandom = true;
      break;
    default:
      break;
  }
  if (!BgmOn) return;

  // The title says 「ＢＧＭ設定中...」 until the worker has looked: a share asleep or a tree of
  // many thousand entries holds the worker, never the frames or the input.
  auto out = std::make_shared<MusicJobResult>();
  Host* files = music_files;
  std::function<void()> job;
  if (!BgmRandom) {
    job = [files, out, path = BgmFile] { out->exists = files->FileExists(path); };
  } else {
    job = [files, out, folder, cancel = MusicCancel] {
      out->exists = files->FolderExists(folder);
      if (!out->exists) return;
      // Depth first: a subfolder's pieces come before the later entries of its folder.
      WalkMusicTree(*files, folder, [&](const std::u16string& piece) {
        if (*cancel) return false;
        out->list.push_back(piece);
        return true;
      });
    };
  }
  MusicJob = MusicJobKind::kScan;
  MusicJobOut = out;
  worker->Start(std::move(job));
  PumpMusicJobs();
}

void KumoyomiShowImpl::FinishMusicScan(const MusicJobResult& result) {
  if (!BgmRandom) {
    if (result.exists)
      ShowMusicTitle();
    else
      BgmOn = false;
  } else if (!result.exists || result.list.empty()) {
    BgmOn = false;
    BgmRandom = false;
  } else {
    BgmList = result.list;
    BgmCount = static_cast<int32_t>(BgmList.size());
    BgmPlayed.assign(BgmList.size(), false);
    BgmPlayedCount = 0;
    PickNextPiece();  // the first piece of the first cycle: one draw, as every later pick
    // A folder with one piece plays it like one chosen file.
    if (BgmCount == 1) BgmRandom = false;
  }

  mp3->Init();
  // A chosen file of another type waits for the first music check, which hands it to VBMP3.
  if (BgmOn && (IsMidi(BgmFile) || IsMp3(BgmFile))) StartPiece();
}

void KumoyomiShowImpl::PumpMusicJobs() {
  // A loop, not a call from each finish into the next: with the inline worker a row of
  // pieces that cannot be opened would otherwise nest one call per piece.
  while (MusicJobRunning() && worker->Done()) {
    const MusicJobKind kind = MusicJob;
    const std::shared_ptr<MusicJobResult> out = std::move(MusicJobOut);
    MusicJob = MusicJobKind::kNone;
    if (kind == MusicJobKind::kScan)
      FinishMusicScan(*out);
    else
      FinishPieceOpen(*out);
  }
}

void KumoyomiShowImpl::ShowMusicTitle() {
  TextToTexture(*BgmMessageTexture, ShortenPath(BgmFile), *SmallTextWriter);
}

void KumoyomiShowImpl::MusicError(const std::string& reason) {
  const std::string path = Utf16ToUtf8(BgmFile);
  Trace("music-error", path);
  // Once per piece for the show's life, however often it is tried again.
  if (MusicErrorsLogged.insert(BgmFile).second) graphics.Log("BGM " + path + " を開けません: " + reason);
}

void KumoyomiShowImpl::StartPiece() {
  // While the display is off nothing starts: the piece waits for the display to come back.
  if (MusicHeld) {
    PieceWaiting = true;
    return;
  }
  PieceWaiting = false;
  FailedPieces.assign(BgmList.size(), false);
  FailureCount = 0;
  OpenPiece();
}

void KumoyomiShowImpl::OpenPiece() {
  // Opening reads the file (MCI waits for it, vbmp3_open measures it): on the worker.
  auto out = std::make_shared<MusicJobResult>();
  out->info = Mp3Info;
  std::function<void()> job;
  if (IsMidi(BgmFile)) {
    job = [player = midi, out, path = BgmFile] {
      player->Close();
      out->opened = player->Open(path, out->error);
    };
  } else {
    // Which library plays the MP3 pieces, when it is not the saver's own: said once, when the
    // first one is handed to it (a show of MIDI pieces does not need it).
    if (!Mp3LibraryNoted) {
      Mp3LibraryNoted = true;
      if (const std::string note = mp3->LibraryNote(); !note.empty()) graphics.Log(note);
    }
    job = [player = mp3, out, path = BgmFile] {
      player->Close();
      out->opened = player->Open(path, out->info);
    };
  }
  MusicJob = MusicJobKind::kOpen;
  MusicJobOut = out;
  worker->Start(std::move(job));
}

void KumoyomiShowImpl::FinishPieceOpen(const MusicJobResult& result) {
  if (!IsMidi(BgmFile)) {
    Mp3Info = result.info;
    mp3->Play();
    // Not opened: silent, and tried again after its playing time (0) and the second of grace.
    Mp3StartTime = host.NowMs();
    if (result.opened)
      Trace("music", Utf16ToUtf8(BgmFile));
    else
      MusicError("MP3 として読めません");
    return;
  }
  if (result.opened) {
    midi->Play();
    MidiPollCount = 0;
    Trace("music", Utf16ToUtf8(BgmFile));
    return;
  }
  MusicError(result.error);
  // A MIDI piece that MCI cannot open is not tried again every frame: one chosen file turns
  // the music off; in a folder the next piece follows at once, and when every piece has
  // failed in a row the music is off.
  if (BgmRandom) {
    const size_t k = static_cast<size_t>(std::find(BgmList.begin(), BgmList.end(), BgmFile) - BgmList.begin());
    if (k < FailedPieces.size() && !FailedPieces[k]) {
      FailedPieces[k] = true;
      ++FailureCount;
    }
    if (FailureCount < FailedPieces.size()) {
      PickNextPiece();
      OpenPiece();
      return;
    }
  }
  BgmOn = false;
  BgmRandom = false;
}

void KumoyomiShowImpl::PickNextPiece() {
  if (BgmPlayedCount == BgmCount) {
    std::fill(BgmPlayed.begin(), BgmPlayed.end(), false);
    BgmPlayedCount = 0;
  }
  int32_t k = 0;
  do {
    k = random(BgmCount);
  } while (BgmPlayed[static_cast<size_t>(k)]);
  BgmFile = BgmList[static_cast<size_t>(k)];
  BgmPlayed[static_cast<size_t>(k)] = true;
  ++BgmPlayedCount;
  ShowMusicTitle();
}

void KumoyomiShowImpl::MusicCheck() {
  // A held piece has not ended (a paused MIDI device is not a stopped one), and nothing
  // starts while the display is off: a job that finished meanwhile is taken up after.
  if (MusicHeld) return;
  if (MusicJobRunning()) {
    PumpMusicJobs();
    return;
  }
  if (PieceWaiting) {
    StartPiece();
  } else {
    CheckPiece();
  }
  PumpMusicJobs();
}

void KumoyomiShowImpl::CheckPiece() {
  if (IsMidi(BgmFile)) {
    if (++MidiPollCount < kMidiPollFrames) return;
    MidiPollCount = 0;
    if (midi->Mode() == MediaMode::kPlaying) return;
    midi->Stop();
    if (!BgmRandom) {
      // The same piece again, without reopening it.
      midi->Rewind();
      midi->Play();
      Trace("music", Utf16ToUtf8(BgmFile));
    } else {
      midi->Close();
      PickNextPiece();
      StartPiece();
    }
    return;
  }
  // Every other file is VBMP3's. Its end is computed, with a second of grace, from the
  // playing time as the library knows it now (it may finish counting after open); a playing
  // time below 0 from a faulty library counts as 0, so the piece is not reopened every frame.
  mp3->Refresh(Mp3Info);
  const int64_t seconds = std::max<int32_t>(Mp3Seconds(Mp3Info), 0);
  const int64_t end = static_cast<int64_t>(Mp3StartTime) + seconds * 1000 + kMp3GraceMs;
  if (static_cast<int64_t>(host.NowMs()) <= end) return;
  if (!BgmRandom) {
    OpenPiece();
  } else {
    mp3->Close();
    PickNextPiece();
    StartPiece();
  }
}

void KumoyomiShowImpl::MusicRelease() {
  *MusicCancel = true;
  // A job still waiting on a read may hold the library (vbmp3_open keeps its lock while it
  // reads): the process ends around it instead.
  if (MusicJobRunning() && !worker->Done()) return;
  mp3->Free();
}

void KumoyomiShowImpl::MusicPause(bool paused) {
  // Recorded whatever the music is doing, even before it is set up: music start, the music
  // check and every piece start look at it.
  MusicHeld = paused;
  if (paused == PieceHeld) return;
  if (paused) {
    if (!BgmOn || BgmFile.empty() || PieceWaiting || MusicJobRunning()) return;  // nothing plays
    if (IsMidi(BgmFile)) {
      midi->Pause();
    } else {
      if (!mp3->Pause()) return;  // the library cannot hold it (none open, or no pause call): it plays on
      Mp3HeldAt = host.NowMs();
    }
  } else if (IsMidi(BgmFile)) {
    midi->Play();  // from where it was held
  } else {
    mp3->Restart();
    // Its end is computed from its start: the time it was held does not count as played.
    Mp3StartTime += host.NowMs() - Mp3HeldAt;
  }
  PieceHeld = paused;
  Trace(paused ? "music-pause" : "music-resume", Utf16ToUtf8(BgmFile));
}

}  // namespace kumoyomi
