#include "saver/shell/preview_picture_win.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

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

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> jpeg, Image& out) {
  out = Image();
  if (jpeg.empty()) return false;
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = Silent;
  // Locals that live across the longjmp are set before it can happen.
  Image result;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3 || cinfo.output_width > 8192 || cinfo.output_height > 8192) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  result = Image(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  std::vector<uint8_t> row(size_t(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    int y = static_cast<int>(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < result.width; ++x)
      result.at(x, y) = 0xFF000000u | (uint32_t(row[3 * x]) << 16) | (uint32_t(row[3 * x + 1]) << 8) |
                        uint32_t(row[3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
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

}  // namespace kumoyomi
