/*
 * Keeps in memory what a drawing layer would put on the screen. Sprites gather in queue until
 * RenderScene moves them to last_scene with the scale then in force. Bitmaps hold their drawing as
 * text, which LoadTextureFromBitmap copies into bitmap_loads beside a one-colour image. Textures,
 * writers and bitmaps are owned here, and the raw pointers handed out hold until ReleaseResources.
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
  // The id is the count before the push, so it equals the index texture() looks up; after
  // ReleaseResources numbering starts at 0 again.
  textures_.push_back(std::make_unique<Texture>(static_cast<int>(textures_.size()), Scale()));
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
  drawn.assign(1, "fill " + Hex6(rgb));
}

// The recorded lines are in device pixels of the old scale, so they are dropped and the bitmap
// must be drawn again.
void RecordingBitmap::SetScale(double scale) {
  scale_.s = scale;
  drawn.clear();
  fill_rgb = 0;
}

void RecordingBitmap::DrawLine(int pen_width, uint32_t rgb, int x0, int y0, int x1, int y1) {
  const PenLine l = ScaledLine(scale_, pen_width, x0, y0, x1, y1);
  drawn.push_back("line " + std::to_string(l.pen_width) + " " + Hex6(rgb) + " " + std::to_string(l.x0) + "," +
                  std::to_string(l.y0) + " " + std::to_string(l.x1) + "," + std::to_string(l.y1));
}

Bitmap* RecordingGraphics::CreateBitmap(int width, int height) {
  bitmaps_.push_back(std::make_unique<RecordingBitmap>(width, height, Scale()));
  Call("CreateBitmap " + std::to_string(width) + "x" + std::to_string(height));
  return bitmaps_.back().get();
}

void RecordingGraphics::LoadTextureFromBitmap(Texture& texture, Bitmap& bitmap) {
  auto& recorded = static_cast<RecordingBitmap&>(bitmap);
  const LayoutScale& s = recorded.Scale();
  // The image has the scaled size, and the layout size goes along unscaled: 100x50 at 2.25 gives
  // 225x113 pixels. A bitmap never filled loads as opaque black.
  texture.LoadPixels(Image(s.Px(bitmap.Width()), s.Px(bitmap.Height()), 0xFF000000u | recorded.fill_rgb),
                     bitmap.Width(), bitmap.Height());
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
  // After the swap queue holds the scene before this one, hence the clear. It is empty by the time
  // on_render runs, so sprites queued there belong to the next scene.
  last_scene.swap(queue);
  last_scene_scale = Scale();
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
  return ReadyForFrame(path, level, [this] {
    ++resets;
    Call("Reset");
    level = reset_level;
    // A device lost again during the reset is not logged as a failure; other bad answers are.
    if (level != DeviceLevel::kOk && level != DeviceLevel::kLost) Log("IDirect3DDevice9::Reset failed");
    return level;
  });
}

bool RecordingGraphics::DisplayChanged(int width, int height) {
  Call("DisplayChanged " + std::to_string(width) + "x" + std::to_string(height));
  const double before = Scale();
  picture = PictureRectFor(path, width, height);
  const double after = Scale();
  // The new picture is kept even when the scale stays the same; textures and bitmaps then keep
  // their content.
  if (after == before) return false;
  for (auto& t : textures_) t->SetScale(after);
  for (auto& b : bitmaps_) b->SetScale(after);
  char text[32];
  std::snprintf(text, sizeof text, "Scale %.4g", after);
  Call(text);
  return true;
}

PixelRect RecordingGraphics::DrawnAt(const QueuedSprite& sprite) const {
  const LayoutScale s{last_scene_scale};
  // Edges are rounded, not widths, so touching sprites still touch: at 1.5, x 1 with w 1 covers 2
  // to 3, one pixel.
  return {s.Px(sprite.x), s.Px(sprite.y), s.Px(sprite.x + sprite.w), s.Px(sprite.y + sprite.h)};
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
