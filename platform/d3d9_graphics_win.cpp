/*
 * Draws textured sprites through Direct3D 9, full screen, in a window, or into a preview pane by
 * way of a hidden device window. The constructor loads Direct3D, opens the display, then fits the
 * picture to it and picks a texture format. A frame runs BeginScene, Clear, QueueSprite calls,
 * RenderScene, EndScene and Present; BeginScene sets drawing_, which the later steps obey, so a
 * skipped frame touches no device drawing call. RenderScene turns the queue into triangles and has
 * Upload refresh the device copy of each texture it draws. Positions stay in layout pixels until
 * then, when scale_ converts them. Failed device calls mostly end in Fatal, while a lost device
 * waits for TestCooperativeLevel.
 */
#include "platform/d3d9_graphics_win.h"

#include <cstring>

#include "platform/gdi_bitmap_win.h"
#include "platform/gdi_text_writer_win.h"
#include "platform/graphics_log_win.h"

namespace kumoyomi {
namespace {

// Must describe the same fields in the same order as Vertex: position with its reciprocal w, a
// diffuse colour, one texture coordinate pair. XYZRHW means the positions are already screen
// pixels, so no matrices are set anywhere.
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The texture formats in order of preference.
constexpr D3DFORMAT kTextureFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};

// Keeps the top four bits of each channel: 0xFF804020 becomes 0xF842.
uint16_t ToA4R4G4B4(uint32_t p) {
  return static_cast<uint16_t>(((p >> 28) & 0xF) << 12 | ((p >> 20) & 0xF) << 8 |
                               ((p >> 12) & 0xF) << 4 | ((p >> 4) & 0xF));
}
// Keeps the top bit of alpha and the top five bits of each colour: 0xFF804020 becomes 0xC104.
// Alpha below 128 turns fully see-through and the rest fully opaque.
uint16_t ToA1R5G5B5(uint32_t p) {
  return static_cast<uint16_t>(((p >> 31) & 1) << 15 | ((p >> 19) & 0x1F) << 10 |
                               ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F));
}

// A hidden window for the preview's device, never shown.
HWND MakeDeviceWindow() {
  static const wchar_t kClass[] = L"KumoyomiPreviewDevice";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);  // fails harmlessly when a device before this one registered it
  return CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace

// The start-up decision's device calls.
class D3D9Graphics::Opener final : public DisplayOpener {
 public:
  explicit Opener(D3D9Graphics& g) : g_(g) {}
  bool OffersShowMode() override {
    // The A8R8G8B8 back buffer shows on an X8R8G8B8 display mode; the modes are listed by
    // display format (Direct3D lists none for A8R8G8B8 itself).
    IDirect3D9* d3d = g_.d3d_;
    // The final FALSE asks about full-screen use; windowed support is a separate question to
    // Direct3D.
    if (FAILED(d3d->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE)))
      return false;
    const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i) {
      D3DDISPLAYMODE mode{};
      // The size must match exactly. Modes that differ in refresh rate alone are listed
      // separately, and the first of the right size settles it.
      if (SUCCEEDED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode)) &&
          int(mode.Width) == g_.options_.width && int(mode.Height) == g_.options_.height)
        return true;
    }
    return false;
  }
  std::string OpenFullScreen() override { return g_.CreateDevice(false); }
  std::string OpenWindow() override { return g_.CreateDevice(true); }
  void Log(const std::string& line) override { g_.Log(line); }
  [[noreturn]] void Fatal(const std::string& line) override { g_.Fatal(line); }

 private:
  D3D9Graphics& g_;
};

D3D9Graphics::D3D9Graphics(HWND window, const D3D9Options& options) : options_(options), window_(window) {
  // Comes before the first possible Fatal, which needs somewhere to write.
  if (options_.log_paths.empty()) options_.log_paths = {DefaultGraphicsLogPath()};
  // Loaded here rather than imported, from System32 only: without Direct3D the program
  // still starts (the preview shows its still picture).
  library_ = LoadLibraryExW(L"d3d9.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library_) Fatal("d3d9.dll cannot be loaded");
  using Create9 = IDirect3D9*(WINAPI*)(UINT);
  const auto create = reinterpret_cast<Create9>(reinterpret_cast<void*>(GetProcAddress(library_, "Direct3DCreate9")));
  // A missing entry point and a failed call both leave d3d_ null, so one check covers them.
  d3d_ = create ? create(D3D_SDK_VERSION) : nullptr;
  if (!d3d_) Fatal("Direct3DCreate9 failed");

  RECT client{};
  GetClientRect(window, &client);
  // Recorded before any device is made, because CreateDevice fits a window's back buffer to these
  // two sizes.
  client_width_ = client.right;
  client_height_ = client.bottom;
  if (options_.preview) {
    device_window_ = MakeDeviceWindow();
    if (!device_window_) Fatal("CreateWindowEx of the preview's device window failed");
  }
  if (options_.windowed || options_.preview) {
    path_ = options_.preview ? DisplayPath::kPreview : DisplayPath::kWindow;
    const std::string failed = CreateDevice(true);
    if (!failed.empty()) Fatal(failed);
  } else {
    Opener opener(*this);
    path_ = OpenDisplay(opener, client.right, client.bottom, options_.display);
  }
  // Needed even after CreateDevice has fitted a window: the full-screen and preview paths skip the
  // fit there, and path_ has its final value only now.
  Fit(client.right, client.bottom);

  // An A8R8G8B8 back buffer shows on an X8R8G8B8 display mode; a window on the desktop's.
  D3DFORMAT adapter_format = D3DFMT_X8R8G8B8;
  if (path_ != DisplayPath::kFullScreen) {
    D3DDISPLAYMODE mode{};
    Check(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), "GetAdapterDisplayMode");
    adapter_format = mode.Format;
  }
  texture_format_ = D3DFMT_UNKNOWN;
  // Takes the first format the device accepts, so the 16-bit ones serve only where 32-bit textures
  // are refused. Upload converts its pixels to whichever was chosen.
  for (D3DFORMAT f : kTextureFormats) {
    if (SUCCEEDED(d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapter_format, 0,
                                          D3DRTYPE_TEXTURE, f))) {
      texture_format_ = f;
      break;
    }
  }
  if (texture_format_ == D3DFMT_UNKNOWN) Fatal("CheckDeviceFormat: no usable texture format");

  D3DCAPS9 caps{};
  Check(device_->GetDeviceCaps(&caps), "IDirect3DDevice9::GetDeviceCaps");
  max_texture_width_ = static_cast<int>(caps.MaxTextureWidth);
  // Clamped, unmipped textures of any size are what a conditional non-power-of-two device takes.
  exact_surfaces_ = !(caps.TextureCaps & D3DPTEXTURECAPS_POW2) || (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
}

// Depends on path_ being set first. The scale and the buffer size both derive from the picture
// rectangle, so that is worked out before them.
void D3D9Graphics::Fit(int width, int height) {
  picture_ = PictureRectFor(path_, width, height);
  scale_.s = ScaleFor(path_, picture_);
  buffer_ = BufferFor(path_, picture_);
}

int D3D9Graphics::MaxTextureWidth() {
  // Whole layout pixels whose scaled width the device can still make.
  return static_cast<int>(double(max_texture_width_) / scale_.s);
}

// Returns an empty string on success, otherwise a description of the failure with device_ left
// null, so a caller can go on to try another way of opening.
std::string D3D9Graphics::CreateDevice(bool windowed) {
  if (windowed && !options_.preview) {
    path_ = DisplayPath::kWindow;
    Fit(client_width_, client_height_);
  }
  D3DPRESENT_PARAMETERS pp{};
  // A window's back buffer has the fitted size. Full screen and the preview keep the size from the
  // options; CopyToWindow relies on that when it shrinks the picture into the pane.
  pp.BackBufferWidth = static_cast<UINT>(windowed && !options_.preview ? buffer_.width : options_.width);
  pp.BackBufferHeight = static_cast<UINT>(windowed && !options_.preview ? buffer_.height : options_.height);
  // A windowed device must match the desktop's format; X8R8G8B8 is what Wine's desktop has.
  pp.BackBufferFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = D3DMULTISAMPLE_NONE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  HWND device_window = device_window_ ? device_window_ : window_;
  pp.hDeviceWindow = device_window;
  pp.Windowed = windowed ? TRUE : FALSE;
  pp.EnableAutoDepthStencil = FALSE;
  pp.FullScreen_RefreshRateInHz = 0;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  // Hardware vertex processing first; pretransformed vertices need none, so a device that
  // only offers software processing is just as good.
  D3DPRESENT_PARAMETERS tried = pp;
  HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, device_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &tried, &device_);
  if (FAILED(hr)) {
    // CreateDevice may write into the parameters it is given, so the second attempt starts from a
    // fresh copy.
    tried = pp;
    hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, device_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &tried,
                            &device_);
  }
  if (FAILED(hr)) {
    device_ = nullptr;
    return DescribeFailure("IDirect3D9::CreateDevice", hr);
  }
  // Keeps the values as requested, not as Direct3D filled them in; later Resets start from these.
  present_ = pp;
  return {};
}

D3D9Graphics::~D3D9Graphics() {
  // Textures go before the device, the device before the Direct3D object, and the DLL last, since
  // the code behind every Release lives in it.
  ReleaseResources();
  if (copy_) copy_->Release();
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
  if (device_window_) DestroyWindow(device_window_);
  if (library_) FreeLibrary(library_);
}

void D3D9Graphics::Check(HRESULT hr, const char* call) {
  if (FAILED(hr)) Fatal(DescribeFailure(call, hr));
}

void D3D9Graphics::Log(const std::string& line_utf8) { AppendGraphicsLog(options_.log_paths, line_utf8); }

// The handler, if set, runs after the line is logged. Control reaches GraphicsFatal when there is
// no handler or when the handler returns.
void D3D9Graphics::Fatal(const std::string& line_utf8) {
  if (options_.on_fatal) {
    Log(line_utf8);
    options_.on_fatal(line_utf8);
  }
  GraphicsFatal(options_.log_paths, line_utf8);
}

void D3D9Graphics::ReleaseResources() {
  // Sprites hold bare pointers to textures, so the queue is emptied before the textures are
  // destroyed. Pointers handed out by the Create methods are invalid after this.
  queue_.clear();
  writers_.clear();
  for (DeviceTexture& t : device_textures_)
    if (t.texture) t.texture->Release();
  device_textures_.clear();
  textures_.clear();
  bitmaps_.clear();
}

Texture* D3D9Graphics::CreateTexture() {
  // The id is the index in both textures_ and device_textures_, so the two vectors must always
  // grow together. The caller gets a borrowed pointer that survives later growth, because only the
  // unique_ptr moves.
  textures_.push_back(std::make_unique<Texture>(static_cast<int>(textures_.size()), scale_.s));
  device_textures_.emplace_back();
  return textures_.back().get();
}

TextWriter* D3D9Graphics::CreateTextWriter(const FontSpec& font) {
  writers_.push_back(std::make_unique<GdiTextWriter>(font, [this](const std::string& line) { Fatal(line); }));
  return writers_.back().get();
}

Bitmap* D3D9Graphics::CreateBitmap(int width, int height) {
  bitmaps_.push_back(
      std::make_unique<GdiBitmap>(width, height, [this](const std::string& line) { Fatal(line); }, scale_.s));
  return bitmaps_.back().get();
}

void D3D9Graphics::LoadTextureFromBitmap(Texture& texture, Bitmap& bitmap) {
  // Only bitmaps this object made are GDI bitmaps.
  for (const auto& own : bitmaps_)
    if (own.get() == &bitmap) {
      // The cast holds because the address matched one of bitmaps_, which CreateBitmap fills with
      // GdiBitmap objects alone.
      texture.LoadPixels(static_cast<GdiBitmap&>(bitmap).Pixels(), bitmap.Width(), bitmap.Height());
      return;
    }
  Fatal("LoadTextureFromBitmap: bitmap of another device");
}

void D3D9Graphics::QueueSprite(const Texture& texture, int x, int y, int w, int h, uint32_t argb) {
  // The id is range-checked before it is used as an index, and comparing addresses then catches a
  // foreign texture whose id happens to be in range.
  const int id = texture.id();
  if (id < 0 || static_cast<size_t>(id) >= textures_.size() || textures_[size_t(id)].get() != &texture)
    Fatal("QueueSprite: texture of another device");
  // Stores a pointer, not pixels: the texture must live until RenderScene, and changes made to it
  // before then show in this sprite.
  queue_.push_back(Sprite{&texture, x, y, w, h, argb});
}

namespace {

DeviceLevel LevelOf(HRESULT hr) {
  switch (hr) {
    case D3D_OK: return DeviceLevel::kOk;
    case D3DERR_DEVICELOST: return DeviceLevel::kLost;
    case D3DERR_DEVICENOTRESET: return DeviceLevel::kNotReset;
    default: return DeviceLevel::kFailed;
  }
}

}  // namespace

bool D3D9Graphics::TestCooperativeLevel() {
  return ReadyForFrame(path_, LevelOf(device_->TestCooperativeLevel()), [this] {
    // Every texture is managed and every vertex passed per draw: nothing to make again.
    D3DPRESENT_PARAMETERS pp = present_;
    // Works on a copy because Reset may write to its parameters. A device that is still lost is an
    // ordinary outcome and is not logged; the result goes back as a level.
    const HRESULT hr = device_->Reset(&pp);
    if (FAILED(hr) && hr != D3DERR_DEVICELOST) Log(DescribeFailure("IDirect3DDevice9::Reset", hr));
    return LevelOf(hr);
  });
}

// Returns true when the layout scale of a window has changed. The bitmaps have then been emptied
// at the new scale, so the caller has to draw their contents again.
bool D3D9Graphics::DisplayChanged(int width, int height) {
  client_width_ = width;
  client_height_ = height;
  const double before = scale_.s;
  const BufferSize buffer = buffer_;
  Fit(width, height);
  if (path_ != DisplayPath::kWindow) return false;
  if (!(buffer_ == buffer)) {
    // The back buffer follows the picture; a device lost meanwhile is reset to it by the
    // next frame's check.
    present_.BackBufferWidth = UINT(buffer_.width);
    present_.BackBufferHeight = UINT(buffer_.height);
    D3DPRESENT_PARAMETERS pp = present_;
    const HRESULT hr = device_->Reset(&pp);
    if (FAILED(hr) && hr != D3DERR_DEVICELOST) Log(DescribeFailure("IDirect3DDevice9::Reset", hr));
  }
  // A window can change size while its scale stays the same; existing textures and bitmaps then
  // remain usable.
  if (scale_.s == before) return false;
  queue_.clear();
  for (auto& t : textures_) t->SetScale(scale_.s);
  for (auto& b : bitmaps_) b->SetScale(scale_.s);
  return true;
}

void D3D9Graphics::BeginScene() {
  // Decided once per frame, so that BeginScene and EndScene stay paired even if the display path
  // changes between them.
  drawing_ = DrawsFrame(path_, frames_);
  if (drawing_) Check(device_->BeginScene(), "IDirect3DDevice9::BeginScene");
}

void D3D9Graphics::EndScene() {
  if (drawing_) Check(device_->EndScene(), "IDirect3DDevice9::EndScene");
}

void D3D9Graphics::Present() {
  // Counts skipped frames too. DrawsFrame chooses by this number, and it would repeat the same
  // answer if skipping stopped the count.
  ++frames_;
  if (!drawing_) return;
  // A windowed device scales the back buffer into the picture's rectangle of the window.
  const RECT picture{picture_.left, picture_.top, picture_.right, picture_.bottom};
  if (path_ == DisplayPath::kPreview) {
    CopyToWindow(picture);
    return;
  }
  HRESULT hr = device_->Present(nullptr, path_ != DisplayPath::kFullScreen ? &picture : nullptr, nullptr, nullptr);
  // A device lost in this frame is found by the next frame's TestCooperativeLevel.
  if (hr == D3DERR_DEVICELOST) return;
  Check(hr, "IDirect3DDevice9::Present");
}

void D3D9Graphics::CopyToWindow(const RECT& picture) {
  // A lost device is left to the next frame's TestCooperativeLevel, as Present's is.
  const auto failed = [this](HRESULT hr, const char* call) {
    // Any failure but a lost device goes to Fatal through Check, so a true result here means the
    // device was lost and the copy is given up for this frame.
    if (hr != D3DERR_DEVICELOST) Check(hr, call);
    return FAILED(hr);
  };
  IDirect3DSurface9* back = nullptr;
  HRESULT hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  if (failed(hr, "IDirect3DDevice9::GetBackBuffer")) return;
  if (!copy_) {
    // System memory outlives a lost device, so the copy is made once.
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    // GetRenderTargetData needs a system-memory target with the size and format of its source,
    // hence the values taken from the back buffer.
    hr = device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy_,
                                              nullptr);
    if (FAILED(hr)) copy_ = nullptr;
  }
  if (copy_) hr = device_->GetRenderTargetData(back, copy_);
  // GetBackBuffer added a reference. It is dropped before the result is examined, so the early
  // return cannot leak it, and a leaked one would make a later Reset fail.
  back->Release();
  if (failed(hr, copy_ ? "IDirect3DDevice9::GetRenderTargetData" : "IDirect3DDevice9::CreateOffscreenPlainSurface"))
    return;
  HDC from = nullptr;
  hr = copy_->GetDC(&from);
  if (failed(hr, "IDirect3DSurface9::GetDC")) return;
  // HALFTONE averages the pixels a small pane drops instead of picking every fourth.
  if (HDC to = GetDC(window_)) {
    SetStretchBltMode(to, HALFTONE);
    // GDI requires the brush origin to be set again after choosing HALFTONE, or the brush can be
    // misaligned.
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, picture.left, picture.top, picture.right - picture.left, picture.bottom - picture.top, from, 0, 0,
               options_.width, options_.height, SRCCOPY);
    ReleaseDC(window_, to);
  }
  // Outside the block above, so the surface's DC is given back even when the window yields none;
  // the surface stays locked until then.
  copy_->ReleaseDC(from);
}

void D3D9Graphics::Clear(uint32_t argb) {
  if (!drawing_) return;
  Check(device_->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0), "IDirect3DDevice9::Clear");
}

IDirect3DTexture9* D3D9Graphics::Upload(const Texture& texture) {
  DeviceTexture& dt = device_textures_[size_t(texture.id())];
  // The version tells whether the pixels have changed since the last upload, so an unchanged
  // texture costs nothing. The returned pointer stays owned by device_textures_.
  if (dt.texture && dt.version == texture.version()) return dt.texture;

  const int sw = SurfaceFor(texture.PixelWidth()), sh = SurfaceFor(texture.PixelHeight());
  if (!dt.texture || dt.width != sw || dt.height != sh) {
    if (dt.texture) dt.texture->Release();
    dt.texture = nullptr;
    Check(device_->CreateTexture(UINT(sw), UINT(sh), 1, 0, texture_format_, D3DPOOL_MANAGED, &dt.texture,
                                 nullptr),
          "IDirect3DDevice9::CreateTexture");
    dt.width = sw;
    dt.height = sh;
  }

  D3DLOCKED_RECT locked{};
  Check(dt.texture->LockRect(0, &locked, nullptr, 0), "IDirect3DTexture9::LockRect");
  const Image& image = texture.pixels();
  const uint32_t clear = texture.clear_color();
  for (int y = 0; y < sh; ++y) {
    // Rows are stepped by Pitch, which may be larger than the width times the pixel size.
    uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
    for (int x = 0; x < sw; ++x) {
      // A surface can be larger than its image; the surplus on the right and at the bottom gets
      // the clear colour.
      const uint32_t p = (x < image.width && y < image.height) ? image.at(x, y) : clear;
      switch (texture_format_) {
        case D3DFMT_A8R8G8B8: reinterpret_cast<uint32_t*>(row)[x] = p; break;
        case D3DFMT_A4R4G4B4: reinterpret_cast<uint16_t*>(row)[x] = ToA4R4G4B4(p); break;
        default: reinterpret_cast<uint16_t*>(row)[x] = ToA1R5G5B5(p); break;
      }
    }
  }
  Check(dt.texture->UnlockRect(0), "IDirect3DTexture9::UnlockRect");
  dt.version = texture.version();
  ++upload_count_;
  return dt.texture;
}

// Runs for every scene with sprites, which also restores the states a Reset puts back to their
// defaults. MODULATE multiplies texture by sprite colour: 0xFFFFFFFF leaves the picture as it is,
// and 0x80FFFFFF draws it at about half strength.
void D3D9Graphics::SetRenderStates() {
  struct State { D3DRENDERSTATETYPE type; DWORD value; };
  static constexpr State kStates[] = {
      {D3DRS_ZENABLE, D3DZB_FALSE},          {D3DRS_LIGHTING, FALSE},
      {D3DRS_CULLMODE, D3DCULL_NONE},        {D3DRS_ALPHABLENDENABLE, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},   {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {D3DRS_ALPHATESTENABLE, FALSE},        {D3DRS_FOGENABLE, FALSE},
  };
  for (const State& s : kStates) Check(device_->SetRenderState(s.type, s.value), "SetRenderState");
  struct Stage { D3DTEXTURESTAGESTATETYPE type; DWORD value; };
  static constexpr Stage kStages[] = {
      {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
      {D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
  };
  for (const Stage& s : kStages) Check(device_->SetTextureStageState(0, s.type, s.value), "SetTextureStageState");
  Check(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), "SetTextureStageState");
  struct Sampler { D3DSAMPLERSTATETYPE type; DWORD value; };
  static constexpr Sampler kSamplers[] = {
      {D3DSAMP_MINFILTER, D3DTEXF_POINT}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT}, {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
      {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
  };
  for (const Sampler& s : kSamplers) Check(device_->SetSamplerState(0, s.type, s.value), "SetSamplerState");
  Check(device_->SetFVF(kFvf), "IDirect3DDevice9::SetFVF");
}

void D3D9Graphics::RenderScene() {
  // A skipped frame still drops its sprites, or they would pile up and appear in the next drawn
  // one.
  if (!drawing_) queue_.clear();
  if (queue_.empty()) return;
  SetRenderStates();
  size_t i = 0;
  while (i < queue_.size()) {
    // One draw call per run of sprites with the same texture keeps the queue order.
    const Texture* texture = queue_[i].texture;
    // The share of the surface the picture fills: a picture 600 wide on a surface 1024 wide gives
    // about 0.586, which keeps the padding out of view.
    const float u = float(texture->PixelWidth()) / float(SurfaceFor(texture->PixelWidth()));
    const float v = float(texture->PixelHeight()) / float(SurfaceFor(texture->PixelHeight()));
    vertices_.clear();
    size_t j = i;
    for (; j < queue_.size() && queue_[j].texture == texture; ++j) {
      const Sprite& s = queue_[j];
      if (s.w <= 0 || s.h <= 0) continue;
      // Pixel centres on texel centres: the layout's edges land on whole device pixels.
      const float x0 = float(scale_.Px(s.x)) - 0.5f, y0 = float(scale_.Px(s.y)) - 0.5f;
      // The far edge is scaled from the sum, not from the width alone. Sprites that touch in the
      // layout thus get the same device edge, with no gap or overlap from rounding.
      const float x1 = float(scale_.Px(s.x + s.w)) - 0.5f, y1 = float(scale_.Px(s.y + s.h)) - 0.5f;
      const DWORD c = s.argb;
      const Vertex a{x0, y0, 0, 1, c, 0, 0}, b{x1, y0, 0, 1, c, u, 0}, d{x0, y1, 0, 1, c, 0, v},
          e{x1, y1, 0, 1, c, u, v};
      // Two triangles share the diagonal from b to d. Culling is off, so their winding does not
      // matter.
      vertices_.insert(vertices_.end(), {a, b, d, b, e, d});
    }
    // A run of empty sprites, or a texture without pixels, is passed over before Upload could ask
    // for a surface.
    if (!vertices_.empty() && texture->PixelWidth() > 0 && texture->PixelHeight() > 0) {
      Check(device_->SetTexture(0, Upload(*texture)), "IDirect3DDevice9::SetTexture");
      Check(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices_.size() / 3), vertices_.data(),
                                     sizeof(Vertex)),
            "IDirect3DDevice9::DrawPrimitiveUP");
    }
    i = j;
  }
  queue_.clear();
  // The device holds a reference to a bound texture; unbinding lets a later Release really free
  // it.
  Check(device_->SetTexture(0, nullptr), "IDirect3DDevice9::SetTexture");
}

}  // namespace kumoyomi
