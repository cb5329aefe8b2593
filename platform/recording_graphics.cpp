#include "platform/recording_graphics.h"

#include "base/text.h"
#include "platform/recording_text_writer.h"

namespace kumoyomi {

void RecordingGraphics::Call(const std::string& what) {
  if (calls) calls->push_back(what);
}

Texture* RecordingGraphics::CreateTexture() {
  textures_.push_back(std::make_unique<Texture>(static_cast<int>(textures_.size())));
  Call("CreateTexture " + std::to_string(textures_.back()->id()));
  return textures_.back().get();
}

TextWriter* RecordingGraphics::CreateTextWriter(const FontSpec& font) {
  writers_.push_back(std::make_unique<FakeTextWriter>(font));
  Call("CreateTextWriter " + Utf16ToUtf8(font.face) + " " + std::to_string(font.height_px) + "px");
  return writers_.back().get();
}

void RecordingGraphics::QueueSprite(const Texture& texture, int x, int y, int w, int h, uint32_t argb) {
  queue.push_back({texture.id(), x, y, w, h, argb});
}

void RecordingGraphics::BeginScene() { Call("BeginScene"); }

void RecordingGraphics::Clear(uint32_t argb) {
  ++clears;
  last_clear_color = argb;
  Call("Clear");
}

void RecordingGraphics::RenderScene() {
  ++scenes_rendered;
  last_scene.swap(queue);
  queue.clear();
  if (on_render) on_render(last_scene);
  Call("RenderScene");
}

void RecordingGraphics::EndScene() { Call("EndScene"); }

void RecordingGraphics::Present() {
  ++presents;
  Call("Present");
}

void RecordingGraphics::Log(const std::string& line_utf8) {
  log_lines.push_back(line_utf8);
  Call("Log " + line_utf8);
}

void RecordingGraphics::Fatal(const std::string& line_utf8) {
  log_lines.push_back(line_utf8);
  Call("Fatal " + line_utf8);
  throw GraphicsFatal(line_utf8);
}

}  // namespace kumoyomi
