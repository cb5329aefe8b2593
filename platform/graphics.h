#pragma once
// The graphics layer the show draws through: Direct3D 9 in the product, a recorder in
// headless runs. Every failing call is fatal: it is logged and the program ends.
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/display_plan.h"
#include "platform/text_writer.h"
#include "platform/texture.h"

namespace kumoyomi {

class Graphics {
 public:
  virtual ~Graphics() = default;

  // Textures and writers live as long as the graphics object. Textures are made at Scale().
  virtual Texture* CreateTexture() = 0;
  virtual TextWriter* CreateTextWriter(const FontSpec& font) = 0;
  // A bitmap to draw on with pens, width x height layout pixels at Scale(); lives as long as
  // the graphics object.
  virtual Bitmap* CreateBitmap(int width, int height) = 0;
  // Sizes the texture to the bitmap and copies its pixels, opaque (load texture from bitmap).
  virtual void LoadTextureFromBitmap(Texture& texture, Bitmap& bitmap) = 0;
  // Frees the queued scene, every text writer, texture and bitmap (the show's end); nothing
  // made before may be used afterwards. The device stays until the object goes.
  virtual void ReleaseResources() = 0;
  // The widest texture the device can make at Scale(), in layout pixels.
  virtual int MaxTextureWidth() = 0;

  // Queues a sprite: the texture's logical picture stretched over w x h layout pixels at (x, y)
  // (drawn at Scale(): from round(x * s) to round((x + w) * s)),
  // each texel multiplied by the ARGB tint, alpha-blended, point-sampled. Sprites are drawn
  // in queue order by RenderScene.
  virtual void QueueSprite(const Texture& texture, int x, int y, int w, int h, uint32_t argb) = 0;

  // False when the show must end: in full screen when the device is lost or otherwise
  // unusable; in the window path only when a lost device cannot be reset (it draws on unseen
  // while lost, and is reset as soon as it can be).
  virtual bool TestCooperativeLevel() = 0;
  virtual void BeginScene() = 0;
  virtual void Clear(uint32_t argb) = 0;
  virtual void RenderScene() = 0;
  virtual void EndScene() = 0;
  virtual void Present() = 0;

  // How the frames reach the screen, and where in the show window they are presented (the
  // window path's centred 4:3 rectangle; in full screen the whole 640x480 screen).
  virtual DisplayPath Path() const = 0;
  virtual PixelRect PictureRect() const = 0;
  // Device pixels per layout pixel: the window path draws the 640x480 layout at its picture's
  // size; full screen and the preview at 640x480 (1).
  virtual double Scale() const = 0;
  // The show window now covers width x height (the resolution, the DPI or the monitors
  // changed). The window path presents into the new area's centred rectangle; when that
  // changes the scale, every texture and bitmap is emptied at the new scale for the show to
  // fill again (true). Full screen changes nothing (a device lost to the change ends the show
  // at the next frame).
  virtual bool DisplayChanged(int width, int height) = 0;

  // The graphics log ("DGCarad_DebugLog.txt" beside the program). Log appends a line;
  // Fatal appends it and ends the program (the recorder throws GraphicsFatal instead).
  virtual void Log(const std::string& line_utf8) = 0;
  [[noreturn]] virtual void Fatal(const std::string& line_utf8) = 0;
};

}  // namespace kumoyomi
