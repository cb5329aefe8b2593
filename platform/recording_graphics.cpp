/*
 * Stands in for a real device by keeping records of what the show asks for, which a test can read
 * or steer through public fields. Sprites collect in a queue until RenderScene turns them into the
 * last scene, while most other calls add a line to an optional call list. Textures, writers and
 * bitmaps belong to this object and are handed out as raw pointers, valid until ReleaseResources.
 */
#include "platform/recording_graphics.h"

#include <cstdio>

#include "base/text.h"
#include "platform/recording_text_writer.h"

namespace kumoyomi {

void RecordingGraphics::Call(const std::string& what) {
  if (calls) calls->push_back(what);
}

Texture* RecordingGraphics::CreateTexture() {
  // The id is the count before the new texture is added, so ids run from 0 and start again after
  // ReleaseResources. Holding textures by pointer keeps their addresses fixed as the vector grows.
  textures_.push_back(std::make_unique<Texture>(static_cast<int>(textures_.size())));
  Call("CreateTexture " + std::to_string(textures_.back()->id()));
  return textures_.back().get();
}

TextWriter* RecordingGraphics::CreateTextWriter(const FontSpec& font) {
  writers_.push_back(std::make_unique<FakeTextWriter>(font));
  Call("CreateTextWriter " + Utf16ToUtf8(font.face) + " " + std::to_string(font.height_px) + "px");
  return writers_.back().get();
}

namespace {
std::string Hex6(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
  return text;
}
}  // namespace

void RecordingBitmap::FillSolid(uint32_t rgb) {
  fill_rgb = rgb & 0xFFFFFFu;
  // A fill covers everything drawn before it, so the record restarts with this one entry.
  drawn.assign(1, "fill " + Hex6(rgb));
}

void RecordingBitmap::DrawLine(int pen_width, uint32_t rgb, int x0, int y0, int x1, int y1) {
  drawn.push_back("line " + std::to_string(pen_width) + " " + Hex6(rgb) + " " + std::to_string(x0) + "," +
                  std::to_string(y0) + " " + std::to_string(x1) + "," + std::to_string(y1));
}

Bitmap* RecordingGraphics::CreateBitmap(int width, int height) {
  bitmaps_.push_back(std::make_unique<RecordingBitmap>(width, height));
  Call("CreateBitmap " + std::to_string(width) + "x" + std::to_string(height));
  return bitmaps_.back().get();
}

void RecordingGraphics::LoadTextureFromBitmap(Texture& texture, Bitmap& bitmap) {
  // The cast is unchecked: the bitmap must be one made by this class's CreateBitmap.
  auto& recorded = static_cast<RecordingBitmap&>(bitmap);
  // The texture gets only the fill colour, made opaque; lines are not rasterised and appear just
  // in the recorded drawing steps.
  texture.LoadImage(Image(bitmap.Width(), bitmap.Height(), 0xFF000000u | recorded.fill_rgb));
  bitmap_loads.push_back({texture.id(), recorded.drawn});
  Call("LoadTextureFromBitmap " + std::to_string(texture.id()));
}

void RecordingGraphics::ReleaseResources() {
  queue.clear();
  writers_.clear();
  textures_.clear();
  bitmaps_.clear();
  Call("ReleaseResources");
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
  // The swap makes the queued sprites the last scene, and clearing then removes the previous
  // frame's sprites, so the next frame starts empty.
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

bool RecordingGraphics::TestCooperativeLevel() {
  // ReadyForFrame decides from the path and level whether the reset callback runs. The simulated
  // reset takes its outcome from reset_level; a device that is still lost is not logged as a
  // failure.
  return ReadyForFrame(path, level, [this] {
    ++resets;
    Call("Reset");
    level = reset_level;
    if (level != DeviceLevel::kOk && level != DeviceLevel::kLost) Log("IDirect3DDevice9::Reset failed");
    return level;
  });
}

void RecordingGraphics::DisplayChanged(int width, int height) {
  Call("DisplayChanged " + std::to_string(width) + "x" + std::to_string(height));
  picture = PictureRectFor(path, width, height);
}

void RecordingGraphics::Log(const std::string& line_utf8) {
  log_lines.push_back(line_utf8);
  Call("Log " + line_utf8);
}

void RecordingGraphics::Fatal(const std::string& line_utf8) {
  log_lines.push_back(line_utf8);
  Call("Fatal " + line_utf8);
  // The line is recorded before the throw, so it can still be read after the exception is caught.
  throw GraphicsFatal(line_utf8);
}

}  // namespace kumoyomi
