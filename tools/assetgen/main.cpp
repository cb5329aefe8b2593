// kumoyomi_assetgen OUTDIR: writes every picture and sound of the show, drawn from code.
// With --preview it also writes contact.bmp and mock.bmp for people to look at; with
// --large DIR the larger pictures as PNG.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "codec/bmp.h"
#include "codec/png.h"
#include "codec/wave.h"
#include "saver/show/picture_factors.h"
#include "tools/assetgen/files.h"
#include "tools/assetgen/icon.h"
#include "tools/assetgen/pictures.h"
#include "tools/assetgen/preview.h"
#include "tools/assetgen/sounds.h"

namespace {

// The result is the exit code that main returns as it is: 0 when help was asked for, 2 when the
// command line was wrong.
int Usage(FILE* to) {
  std::fputs(
      "usage: kumoyomi_assetgen [--preview] [--large DIR] OUTDIR\n"
      "Writes Haikei.bmp, ball0-3.bmp, same0-15.bmp, bakuhatu.bmp, Point1.bmp, Point2.bmp,\n"
      "No0-11.bmp, hit.wav, seikai.wav and kumoyomi.ico (the programs' icon) into OUTDIR\n"
      "(created if missing).\n"
      "--preview also writes contact.bmp (every picture on a grey checker) and mock.bmp\n"
      "(a 640x480 frame composed like the show).\n"
      "--large DIR writes every picture at each shipped larger factor into DIR (created if\n"
      "missing) as PNG named like Haikei@4.5x.png: opaque RGB for Haikei, RGBA for the others,\n"
      "their alpha the coverage of the drawing.\n",
      to);
  return to == stdout ? 0 : 2;
}

}  // namespace

// Exits with 0 when everything was written, 1 when a folder or file failed and 2 for a bad command
// line.
int main(int argc, char** argv) {
  bool preview = false;
  std::string out, large;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--preview")) preview = true;
    else if (!std::strcmp(argv[i], "--large") && i + 1 < argc && large.empty()) large = argv[++i];
    else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return Usage(stdout);
    else if (argv[i][0] == '-' || !out.empty()) return Usage(stderr);
    else out = argv[i];
  }
  if (out.empty()) return Usage(stderr);
  // Both folders are made before any drawing, so a bad path fails early. Without --large the
  // second name is empty and skipped, leaving ec clear; a folder that already exists sets no error
  // either.
  for (const std::string& dir : {out, large}) {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "kumoyomi_assetgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
      return 1;
    }
  }
  auto path = [&](const std::string& name) { return (std::filesystem::path(out) / name).string(); };

  // Results are gathered with &=, which always evaluates its right side: after one failed write
  // the remaining files are still attempted, and ok stays false.
  bool ok = true;
  const std::vector<assetgen::Picture> pictures = assetgen::MakeShowPictures();
  for (const assetgen::Picture& p : pictures) ok &= assetgen::WriteFile(path(p.name), kumoyomi::EncodeBmp24(p.image));
  if (!large.empty()) {
    // Each picture is drawn on every core in turn; its PNG is compressed alongside the next
    // drawings (the compression is the slow part).
    struct Job {
      std::string name;
      std::future<std::vector<uint8_t>> png;
    };
    std::vector<Job> jobs;
    for (const assetgen::PictureRecipe& r : assetgen::ShowPictureRecipes())
      for (double f : kumoyomi::kShippedPictureFactors) {
        // The task may outlive both this pass and the recipe list, so it shares ownership of the
        // image and copies keyed instead of holding a reference to r.
        auto image = std::make_shared<kumoyomi::Image>(assetgen::DrawLargePicture(r, f));
        jobs.push_back({kumoyomi::LargePictureEntryName(r.name, f),
                        std::async(std::launch::async, [image, keyed = r.keyed] { return kumoyomi::EncodePng(*image, keyed); })});
      }
    // Waits in the order the jobs were queued, so files are written one at a time from this
    // thread.
    for (Job& job : jobs) {
      const std::vector<uint8_t> png = job.png.get();
      // An empty result counts as a failed encoding; the other jobs still get written.
      if (png.empty()) {
        std::fprintf(stderr, "kumoyomi_assetgen: cannot encode %s\n", job.name.c_str());
        ok = false;
        continue;
      }
      ok &= assetgen::WriteFile((std::filesystem::path(large) / job.name).string(), png);
    }
  }
  ok &= assetgen::WriteFile(path("hit.wav"), kumoyomi::EncodeWave16(assetgen::MakeHitSound(), assetgen::kSoundRate));
  ok &= assetgen::WriteFile(path("seikai.wav"),
                            kumoyomi::EncodeWave16(assetgen::MakeCorrectSound(), assetgen::kSoundRate));
  ok &= assetgen::WriteFile(path("kumoyomi.ico"), assetgen::EncodeIconFile());
  // Both previews are composed from the pictures already drawn above.
  if (preview) {
    ok &= assetgen::WriteFile(path("contact.bmp"), kumoyomi::EncodeBmp24(assetgen::MakeContactSheet(pictures)));
    ok &= assetgen::WriteFile(path("mock.bmp"), kumoyomi::EncodeBmp24(assetgen::MakeMockFrame(pictures)));
  }
  return ok ? 0 : 1;
}
