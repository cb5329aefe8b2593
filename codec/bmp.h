#pragma once
// Windows BMP pictures as the show's pictures use them: 8-bit (palette), 16-bit (1-5-5-5),
// 24- and 32-bit, uncompressed, bottom-up rows padded to 4 bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "codec/image.h"

namespace kumoyomi {

enum class BmpStatus {
  kOk,
  kBadSignature,  // first two bytes are not "BM": logged, the texture stays cleared
  kBadDepth,      // bits per pixel outside 8..32: fatal
  kCorrupt,       // headers or pixel rows outside the data: fatal
};

inline constexpr char kBadBmpSignatureMessage[] = "不正なBMPファイルです";
inline constexpr char kBadBmpDepthMessage[] =
    "色数が8ビット～32ビットの範囲のビットマップを、LoadBMPには指定してください";

// Decodes into out (ARGB, top row first); on any status but kOk out is left empty.
BmpStatus DecodeBmp(std::span<const uint8_t> bytes, Image& out);

// A 24-bit bottom-up BMP of the picture (alpha dropped): what the asset generator writes.
std::vector<uint8_t> EncodeBmp24(const Image& img);

}  // namespace kumoyomi
