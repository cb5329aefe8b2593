#include "saver/shell/preview_picture_win.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/dib_win.h"

namespace kumoyomi {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void Silent(j_common_ptr, int) {}

// libjpeg reports errors by longjmp. Each step that calls it lives in a function of its own
// whose frame holds plain data only, and nothing set after setjmp is read after the jump: no
// C++ object is skipped over or left in an unknown state.
bool StartDecode(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* data, size_t size) {
  if (setjmp(err->jump)) return false;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  return true;
}

// Rows of width * 3 bytes into rgb, which holds the whole picture.
bool ReadRows(jpeg_decompress_struct* cinfo, ErrorManager* err, uint8_t* rgb) {
  if (setjmp(err->jump)) return false;
  const size_t stride = size_t{cinfo->output_width} * 3;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = rgb + cinfo->output_scanline * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> jpeg, Image& out) {
  out = Image();
  if (jpeg.empty()) return false;
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = Silent;
  jpeg_create_decompress(&cinfo);  // cannot fail once err is set
  bool ok = StartDecode(&cinfo, &err, jpeg.data(), jpeg.size()) && cinfo.output_components == 3 &&
            cinfo.output_width > 0 && cinfo.output_height > 0 && cinfo.output_width <= 8192 &&
            cinfo.output_height <= 8192;
  std::vector<uint8_t> rgb;
  if (ok) {
    rgb.resize(size_t{cinfo.output_width} * cinfo.output_height * 3);
    ok = ReadRows(&cinfo, &err, rgb.data());
  }
  const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return false;

  Image result(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      result.at(x, y) = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
  out = std::move(result);
  return true;
}

bool LoadPreviewPicture(Image& out) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!res) return false;
  HGLOBAL data = LoadResource(module, res);
  DWORD size = SizeofResource(module, res);
  auto* bytes = static_cast<const uint8_t*>(LockResource(data));
  if (!bytes || size == 0) return false;
  return DecodeJpeg(std::span<const uint8_t>(bytes, size), out);
}

void DrawPreviewPicture(HDC dc, const RECT& rect, const Image& picture) {
  if (picture.width <= 0 || picture.height <= 0) {
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  const BITMAPINFO info = TopDownDib(picture.width, picture.height);
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, picture.width,
                picture.height, picture.argb.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace kumoyomi
