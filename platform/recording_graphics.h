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

class RecordingGraphics final : public Graphics {
 public:
  Texture* CreateTexture() override;
  TextWriter* CreateTextWriter(const FontSpec& font) override;
  void QueueSprite(const Texture& texture, int x, int y, int w, int h, uint32_t argb) override;
  bool TestCooperativeLevel() override { return cooperative; }
  void BeginScene() override;
  void Clear(uint32_t argb) override;
  void RenderScene() override;
  void EndScene() override;
  void Present() override;
  void Log(const std::string& line_utf8) override;
  [[noreturn]] void Fatal(const std::string& line_utf8) override;

  // Textures by id (= creation index).
  Texture& texture(int id) { return *textures_.at(static_cast<size_t>(id)); }
  size_t texture_count() const { return textures_.size(); }

  bool cooperative = true;                // what TestCooperativeLevel answers
  std::vector<std::string>* calls = nullptr;  // optional call log shared with the other fakes

  std::vector<QueuedSprite> queue;        // queued since the last RenderScene
  std::vector<QueuedSprite> last_scene;   // what the last RenderScene drew, in order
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
};

}  // namespace kumoyomi
