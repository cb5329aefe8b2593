#pragma once
// Graphics on Direct3D 9: one device on the show window, managed textures uploaded from the
// CPU-side pictures when they change, sprites batched per texture in queue order. The device
// is full screen at width x height where the adapter offers that mode and the switch works;
// otherwise windowed, drawing the layout at the size of the window's centred 4:3 rectangle
// (scaled down into it when that is smaller than 640x480). The preview's
// device draws on a hidden window of its own and each drawn frame is copied into the pane's
// window with GDI: a child window holding a GL drawable is composed by no one under Wine, so
// a device on the pane itself would leave it black there.
#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace kumoyomi {

struct D3D9Options {
  int width = 640;
  int height = 480;
  bool windowed = false;     // the window path at once, without trying full screen (tests)
  DisplayChoice display = DisplayChoice::kDesktopWindow;  // the show's: the window path or the switch
  bool preview = false;      // the preview: windowed, stretched over the window, every third frame
  // Called with the line of a failing call after it is logged, instead of ending the
  // program; must not return (the preview shows its still picture from there on).
  std::function<void(const std::string&)> on_fatal;
  // The graphics log: the first of these files that can be written. Empty: beside the program.
  std::vector<std::wstring> log_paths;
};

class D3D9Graphics final : public Graphics {
 public:
  // Creates the device with window as device and focus window (the preview: its hidden
  // window); a failure is fatal.
  D3D9Graphics(HWND window, const D3D9Options& options = {});
  ~D3D9Graphics() override;
  D3D9Graphics(const D3D9Graphics&) = delete;
  D3D9Graphics& operator=(const D3D9Graphics&) = delete;

  Texture* CreateTexture() override;
  TextWriter* CreateTextWriter(const FontSpec& font) override;
  Bitmap* CreateBitmap(int width, int height) override;
  void LoadTextureFromBitmap(Texture& texture, Bitmap& bitmap) override;
  void ReleaseResources() override;
  int MaxTextureWidth() override;
  void QueueSprite(const Texture& texture, int x, int y, int w, int h, uint32_t argb) override;
  bool TestCooperativeLevel() override;
  void BeginScene() override;
  void Clear(uint32_t argb) override;
  void RenderScene() override;
  void EndScene() override;
  void Present() override;
  DisplayPath Path() const override { return path_; }
  PixelRect PictureRect() const override { return picture_; }
  double Scale() const override { return scale_.s; }
  bool DisplayChanged(int width, int height) override;
  void Log(const std::string& line_utf8) override;
  [[noreturn]] void Fatal(const std::string& line_utf8) override;

  IDirect3DDevice9* device() const { return device_; }
  D3DFORMAT texture_format() const { return texture_format_; }
  // How many times texture pictures were copied to the device (for tests and benchmarks).
  uint64_t upload_count() const { return upload_count_; }
  // The size of the back buffer the frames are drawn into.
  BufferSize buffer() const { return buffer_; }

 private:
  struct DeviceTexture {
    IDirect3DTexture9* texture = nullptr;
    int width = 0, height = 0;   // surface size
    uint64_t version = ~uint64_t{0};
  };
  struct Sprite {
    const Texture* texture;
    int x, y, w, h;
    uint32_t argb;
  };
  struct Vertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
  };

  class Opener;
  // Creates the device; empty on success, else the failing call's log line. A windowed
  // device of the window path draws at the scale of its picture in the window.
  std::string CreateDevice(bool windowed);
  // The picture, scale and back buffer of `path_` in a window of width x height.
  void Fit(int width, int height);
  void Check(HRESULT hr, const char* call);
  IDirect3DTexture9* Upload(const Texture& texture);
  // The device surface for a texture of that many pixels: the size itself where the device
  // takes any size, else the next power of two.
  int SurfaceFor(int pixels) const { return exact_surfaces_ ? (pixels < 1 ? 1 : pixels) : Texture::SurfaceSize(pixels); }
  void SetRenderStates();
  // The preview's present: the back buffer read back and stretched into the pane's window.
  void CopyToWindow(const RECT& picture);

  D3D9Options options_;
  HWND window_;
  HWND device_window_ = nullptr;       // the preview's hidden device window
  IDirect3DSurface9* copy_ = nullptr;  // the preview's back buffer in system memory
  DisplayPath path_ = DisplayPath::kFullScreen;
  PixelRect picture_;
  LayoutScale scale_;
  BufferSize buffer_;
  int client_width_ = 0, client_height_ = 0;
  bool exact_surfaces_ = false;  // the device takes textures of any size
  D3DPRESENT_PARAMETERS present_{};  // for Reset
  uint64_t frames_ = 0;               // frames presented or skipped
  bool drawing_ = true;               // this frame is drawn
  HMODULE library_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DFORMAT texture_format_ = D3DFMT_A8R8G8B8;
  std::vector<std::unique_ptr<Texture>> textures_;
  std::vector<DeviceTexture> device_textures_;  // by texture id
  std::vector<std::unique_ptr<TextWriter>> writers_;
  std::vector<std::unique_ptr<Bitmap>> bitmaps_;
  int max_texture_width_ = 0;
  std::vector<Sprite> queue_;
  std::vector<Vertex> vertices_;
  uint64_t upload_count_ = 0;
};

}  // namespace kumoyomi
