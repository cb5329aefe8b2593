#pragma once
// The graphics layer the show draws through: Direct3D 9 in the product, a recorder in
// headless runs. Every failing call is fatal: it is logged and the program ends.
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/text_writer.h"
#include "platform/texture.h"

namespace kumoyomi {

class Graphics {
 public:
  virtual ~Graphics() = default;

  // Textures and writers live as long as the graphics object.
  virtual Texture* CreateTexture() = 0;
  virtual TextWriter* CreateTextWriter(const FontSpec& font) = 0;
  // A bitmap to draw on with pens; lives as long as the graphics object.
  virtual Bitmap* CreateBitmap(int width, int height) = 0;
  // Sizes the texture to the bitmap and copies its pixels, opaque (load texture from bitmap).
  virtual void LoadTextureFromBitmap(Texture& texture, Bitmap& bitmap) = 0;
  // Frees the queued scene, every text writer, texture and bitmap (the show's end); nothing
  // made before may be used afterwards. The device stays until the object goes.
  virtual void ReleaseResources() = 0;
  // The widest texture surface the device can make, in pixels.
  virtual int MaxTextureWidth() = 0;

  // Queues a sprite: the texture's logical picture stretched over w x h pixels at (x, y),
  // each texel multiplied by the ARGB tint, alpha-blended, point-sampled. Sprites are drawn
  // in queue order by RenderScene.
  virtual void QueueSprite(const Texture& texture, int x, int y, int w, int h, uint32_t argb) = 0;

  // False when the device is lost or otherwise unusable.
  virtual bool TestCooperativeLevel() = 0;
  virtual void BeginScene() = 0;
  virtual void Clear(uint32_t argb) = 0;
  virtual void RenderScene() = 0;
  virtual void EndScene() = 0;
  virtual void Present() = 0;

  // The graphics log ("DGCarad_DebugLog.txt" beside the program). Log appends a line;
  // Fatal appends it and ends the program (the recorder throws GraphicsFatal instead).
  virtual void Log(const std::string& line_utf8) = 0;
  [[noreturn]] virtual void Fatal(const std::string& line_utf8) = 0;
};

}  // namespace kumoyomi
