#pragma once
// A Graphics that records instead of drawing, for headless runs of the show (native tests,
// `kumoyomi simulate`). Textures are numbered in creation order; every queued sprite is kept
// until the scene is rendered; a fatal call throws.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace kumoyomi {

// What Fatal raises in headless runs: the line the real layer would log before it ends.
class GraphicsFatal : public std::runtime_error {
 public:
  explicit GraphicsFatal(const std::string& line) : std::runtime_error(line), line(line) {}
  std::string line;
};

struct QueuedSprite {
  int texture_id = -1;
  int x = 0, y = 0, w = 0, h = 0;
  uint32_t argb = 0;
  bool operator==(const QueuedSprite&) const = default;
};

// A bitmap that keeps what was drawn on it since it was last filled: "fill RRGGBB", then
// "line <pen width> RRGGBB <x0>,<y0> <x1>,<y1>" per line, in the device pixels of its scale
// (layout pixels at 1).
class RecordingBitmap final : public Bitmap {
 public:
  RecordingBitmap(int width, int height, double scale = 1.0) : width_(width), height_(height), scale_{scale} {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetScale(double scale) override;
  const LayoutScale& Scale() const { return scale_; }
  void FillSolid(uint32_t rgb) override;
  void DrawLine(int pen_width, uint32_t rgb, int x0, int y0, int x1, int y1) override;

  std::vector<std::string> drawn;
  uint32_t fill_rgb = 0;

 private:
  int width_, height_;
  LayoutScale scale_;
};

class RecordingGraphics final : public Graphics {
 public:
  Texture* CreateTexture() override;
  TextWriter* CreateTextWriter(const FontSpec& font) override;
  Bitmap* CreateBitmap(int width, int height) override;
  // The texture gets the bitmap's size in its fill colour (lines are not rasterised).
  void LoadTextureFromBitmap(Texture& texture, Bitmap& bitmap) override;
  void ReleaseResources() override;
  int MaxTextureWidth() override { return max_texture_width; }
  void QueueSprite(const Texture& texture, int x, int y, int w, int h, uint32_t argb) override;
  // Answers as the device layer does for `level` on `path`: a device ready to be reset is
  // reset (recorded as "Reset"; it then answers reset_level).
  bool TestCooperativeLevel() override;
  void BeginScene() override;
  void Clear(uint32_t argb) override;
  void RenderScene() override;
  void EndScene() override;
  void Present() override;
  DisplayPath Path() const override { return path; }
  PixelRect PictureRect() const override { return picture; }
  // The scale of `path` and `picture`, as the device layer's.
  double Scale() const override { return ScaleFor(path, picture); }
  // Recorded as "DisplayChanged <w>x<h>", and "Scale <s>" when the scale changes (every
  // texture and bitmap is then emptied at the new scale).
  bool DisplayChanged(int width, int height) override;
  // Where a sprite of the last scene lands in the back buffer at the scale it was drawn at.
  PixelRect DrawnAt(const QueuedSprite& sprite) const;
  void Log(const std::string& line_utf8) override;
  [[noreturn]] void Fatal(const std::string& line_utf8) override;

  // Textures by id (= creation index).
  Texture& texture(int id) { return *textures_.at(static_cast<size_t>(id)); }
  size_t texture_count() const { return textures_.size(); }

  DisplayPath path = DisplayPath::kFullScreen;
  PixelRect picture{0, 0, kPictureWidth, kPictureHeight};
  DeviceLevel level = DeviceLevel::kOk;        // what the device answers before a frame
  DeviceLevel reset_level = DeviceLevel::kOk;  // and after a Reset (kOk: level becomes kOk)
  uint64_t resets = 0;
  int max_texture_width = 4096;           // what MaxTextureWidth answers
  // What each LoadTextureFromBitmap copied: the texture id and the bitmap's drawing.
  struct BitmapLoad {
    int texture_id = -1;
    std::vector<std::string> drawn;
  };
  std::vector<BitmapLoad> bitmap_loads;
  std::vector<std::string>* calls = nullptr;  // optional call log shared with the other fakes

  std::vector<QueuedSprite> queue;        // queued since the last RenderScene
  std::vector<QueuedSprite> last_scene;   // what the last RenderScene drew, in order
  double last_scene_scale = 1.0;          // and the scale it drew them at
  // Runs at each RenderScene with the sprites it draws.
  std::function<void(const std::vector<QueuedSprite>&)> on_render;

  uint64_t scenes_rendered = 0;
  uint64_t presents = 0;
  uint64_t clears = 0;
  uint32_t last_clear_color = 0;
  std::vector<std::string> log_lines;     // Log and Fatal lines, in order

 private:
  void Call(const std::string& what);

  std::vector<std::unique_ptr<Texture>> textures_;
  std::vector<std::unique_ptr<TextWriter>> writers_;
  std::vector<std::unique_ptr<RecordingBitmap>> bitmaps_;
};

}  // namespace kumoyomi
