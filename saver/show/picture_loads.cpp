/*
 * Makes the show's pictures from archive bytes, on worker threads or on the thread that asks. A
 * batch holds one item per name, and one mutex guards the items' states: a worker or Take claims a
 * waiting item, prepares it with the mutex free, then stores the result and wakes whoever waits.
 * Take hands each item out once. The early batch is the same thing started sooner, bundled with
 * the archives it reads, and it is offered only at the scale it was made for.
 */
#include "saver/show/picture_loads.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "base/text.h"
#include "codec/bmp.h"
#include "codec/resample.h"
#include "platform/layout_scale.h"
#include "platform/texture.h"
#include "saver/archive/qda.h"
#include "saver/show/picture_sources.h"

namespace kumoyomi {

PreparedPicture PreparePicture(const std::vector<uint8_t>& archive, const std::vector<uint8_t>* large,
                               const std::string& name, double scale) {
  PreparedPicture out;
  std::vector<uint8_t> bytes;
  try {
    // Names are UTF-8 here, but the archive is looked up by the Shift-JIS form.
    bytes = QDAReadFromStream(archive, Utf16ToSjis(Utf8ToUtf16(name)));
  } catch (const std::exception& e) {
    out.outcome = PreparedPicture::Outcome::kFatal;
    out.error = e.what();
    return out;
  }
  Image picture;
  const BmpStatus status = DecodeBmp(bytes, picture);
  if (status != BmpStatus::kOk) {
    out.outcome = status == BmpStatus::kBadSignature ? PreparedPicture::Outcome::kBadSignature
                                                     : PreparedPicture::Outcome::kFatal;
    out.error = status == BmpStatus::kBadDepth ? kBadBmpDepthMessage : "壊れたBMPファイルです";
    return out;
  }
  // Read before the picture is moved into the texture below; from then on only these two hold its
  // size.
  out.width = picture.width;
  out.height = picture.height;
  // Keyed at its own size, then, above 1, drawn from a larger source of the same picture where
  // one ships, else scaled up smoothly.
  Texture keyed(-1);
  keyed.LoadPixels(std::move(picture), out.width, out.height);
  // Keying comes before any resampling: a smoothing filter blends black with its neighbours, and
  // blended edge pixels would no longer match the key colour.
  keyed.ColorKey(0, 0, out.width, out.height, 0);
  const LayoutScale at{scale};
  if (at.Unit()) {
    out.pixels = keyed.pixels();
    return out;
  }
  const int w = at.Px(out.width), h = at.Px(out.height);
  std::optional<Image> source;
  // At scale 1.875, for example, the factor is 2, and that source is brought down to w by h.
  if (large) source = LoadLargePicture(*large, name, ChoosePictureFactor(scale), w, h);
  // A larger source counts only at exactly the wanted size; otherwise the keyed small picture is
  // resampled, so both ways end with w by h pixels.
  out.pixels = source && source->width == w && source->height == h ? std::move(*source)
                                                                      : Resample(keyed.pixels(), w, h);
  return out;
}

PictureBatch::PictureBatch(std::vector<std::string> names, const std::vector<uint8_t>& archive,
                           const std::vector<uint8_t>* large, double scale, unsigned threads)
    : archive_(archive), large_(large), scale_(scale) {
  // The list is complete before the first worker starts and never grows afterwards, so the
  // references and iterators that Run and Take keep while the mutex is free stay valid.
  for (std::string& name : names) items_.push_back(Item{std::move(name)});
  // No more workers than pictures; an empty batch starts none.
  threads = std::min<unsigned>(threads, unsigned(items_.size()));
  for (unsigned t = 0; t < threads; ++t) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer workers: Take prepares what none has begun
    }
  }
}

PictureBatch::~PictureBatch() {
  {
    // Nothing not yet begun is begun now.
    std::lock_guard<std::mutex> lock(mutex_);
    // Marked as taken, these items are passed over by Work, so each worker ends after the picture
    // it is on.
    for (Item& item : items_)
      if (item.state == State::kWaiting) item.state = State::kTaken;
  }
  // Joined with the mutex free, because a worker in Run has to lock it again to store its picture.
  for (std::thread& worker : workers_) worker.join();
}

// Enters and leaves with the lock held, but prepares the picture without it. Marking the item as
// running before unlocking keeps other threads from beginning it too. Any exception is stored,
// since one that left a worker thread would end the process.
void PictureBatch::Run(Item& item, std::unique_lock<std::mutex>& lock) {
  item.state = State::kRunning;
  lock.unlock();
  PreparedPicture picture;
  std::exception_ptr failure;
  try {
    picture = PreparePicture(archive_, large_, item.name, scale_);
  } catch (...) {
    failure = std::current_exception();  // out of memory: thrown where the picture is taken
  }
  lock.lock();
  item.picture = std::move(picture);
  item.failure = failure;
  item.state = State::kDone;
  done_.notify_all();
}

void PictureBatch::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Searched from the front each time, so pictures are begun in the order named. The lock is
    // held from the search until Run marks the item.
    auto next = std::find_if(items_.begin(), items_.end(), [](const Item& i) { return i.state == State::kWaiting; });
    if (next == items_.end()) return;
    Run(*next, lock);
  }
}

std::optional<PreparedPicture> PictureBatch::Take(const std::string& name) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const Item& i) { return i.name == name && i.state != State::kTaken; });
  if (it == items_.end()) return std::nullopt;
  // The caller does the work itself here, which also makes a batch with no workers at all give its
  // pictures.
  if (it->state == State::kWaiting) Run(*it, lock);
  done_.wait(lock, [&] { return it->state == State::kDone; });
  // Set before the rethrow, so a failed picture is also handed out once: a second Take of it gives
  // nullopt.
  it->state = State::kTaken;
  if (it->failure) std::rethrow_exception(it->failure);
  return std::move(it->picture);
}

// hardware_concurrency may return 0 when the count is unknown; that becomes one thread.
unsigned PictureThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

std::vector<std::string> StartUpPictureNames() {
  std::vector<std::string> names = {"Haikei.bmp"};
  for (int i = 0; i < 4; ++i) names.push_back("ball" + std::to_string(i) + ".bmp");
  for (int k = 0; k < 16; ++k) names.push_back("same" + std::to_string(k) + ".bmp");
  names.push_back("bakuhatu.bmp");
  names.push_back("Point1.bmp");
  names.push_back("Point2.bmp");
  for (int i = 0; i < 12; ++i) names.push_back("No" + std::to_string(i) + ".bmp");
  return names;
}

// The batch keeps a reference and a pointer to the members, not to the parameters, which are moved
// from by then.
EarlyPictures::Held::Held(std::vector<uint8_t> a, std::optional<std::vector<uint8_t>> l, double scale)
    : archive(std::move(a)),
      large(std::move(l)),
      batch(StartUpPictureNames(), archive, large ? &*large : nullptr, scale, PictureThreads()) {}

// Held lives on the heap, so the archive addresses the batch keeps stay put even if this object is
// moved.
EarlyPictures::EarlyPictures(std::vector<uint8_t> archive, std::optional<std::vector<uint8_t>> large, double scale)
    : held_(std::make_unique<Held>(std::move(archive), std::move(large), scale)) {}

PictureBatch* EarlyPictures::BatchAt(double scale) {
  // Compared exactly: pictures made for even a slightly different scale could have other pixel
  // sizes.
  return held_ && held_->batch.scale() == scale ? &held_->batch : nullptr;
}

}  // namespace kumoyomi
