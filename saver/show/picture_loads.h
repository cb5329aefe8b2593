#pragma once
// The show's pictures as start-up makes them, side by side: each one is read from the archive,
// decoded and keyed, and at a scale above 1 drawn from its larger source (or scaled up), on
// worker threads, while the show's thread goes on and takes each picture when it needs it.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codec/image.h"

namespace kumoyomi {

struct PreparedPicture {
  enum class Outcome { kPixels, kBadSignature, kFatal };
  Outcome outcome = Outcome::kPixels;
  std::string error;    // kFatal: why, as the show's message ends
  Image pixels;         // kPixels: keyed, at the scale
  int width = 0, height = 0;  // the picture's size in layout pixels
};

// The picture `name` (data.qda's entry, e.g. "Haikei.bmp") at `scale` device pixels per layout
// pixel: keyed black see-through, from `large` (the larger pictures' archive, or null) where it
// holds the picture, else scaled up. Touches nothing shared: safe on any thread.
PreparedPicture PreparePicture(const std::vector<uint8_t>& archive, const std::vector<uint8_t>* large,
                               const std::string& name, double scale);

// Prepares the named pictures on up to `threads` worker threads, longest first as named. The
// archives outlive the batch; the destructor waits for the workers.
class PictureBatch {
 public:
  PictureBatch(std::vector<std::string> names, const std::vector<uint8_t>& archive,
               const std::vector<uint8_t>* large, double scale, unsigned threads);
  ~PictureBatch();
  PictureBatch(const PictureBatch&) = delete;
  PictureBatch& operator=(const PictureBatch&) = delete;

  double scale() const { return scale_; }
  // The picture once it is ready (prepared here if no worker has begun it); nullopt when the
  // batch does not hold it or it was taken before. A worker's exception is thrown here.
  std::optional<PreparedPicture> Take(const std::string& name);

 private:
  enum class State { kWaiting, kRunning, kDone, kTaken };
  struct Item {
    std::string name;
    State state = State::kWaiting;
    PreparedPicture picture;
    std::exception_ptr failure;
  };
  void Work();
  void Run(Item& item, std::unique_lock<std::mutex>& lock);

  const std::vector<uint8_t>& archive_;
  const std::vector<uint8_t>* large_;
  double scale_;
  std::vector<Item> items_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
};

// The threads a start-up batch takes: the machine's cores, at most 4 (the background alone
// takes longer than all the others together).
unsigned PictureThreads();

// The 36 pictures of start-up in the order the show loads them: the background, which takes
// longest, first.
std::vector<std::string> StartUpPictureNames();

// The start-up batch begun before the show exists, while the device opens, with the archives it
// read; the show takes its pictures when it draws at the scale it was begun at.
class EarlyPictures {
 public:
  EarlyPictures(std::vector<uint8_t> archive, std::optional<std::vector<uint8_t>> large, double scale);
  // The batch, when it was begun at `scale` and has not been let go; else null.
  PictureBatch* BatchAt(double scale);
  // Waits for the workers and lets the archives go.
  void Release() { held_.reset(); }

 private:
  struct Held {
    Held(std::vector<uint8_t> a, std::optional<std::vector<uint8_t>> l, double scale);
    std::vector<uint8_t> archive;
    std::optional<std::vector<uint8_t>> large;
    PictureBatch batch;  // after the archives it reads: it goes first
  };
  std::unique_ptr<Held> held_;
};

}  // namespace kumoyomi
