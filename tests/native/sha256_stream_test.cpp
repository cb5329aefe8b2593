// SHA-256 of data given in pieces equals that of the whole. Also built into the Windows tests,
// where it comes from CNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/sha256.h"
#include "base/sha256_stream.h"

namespace kumoyomi {
namespace {

TEST(Sha256, InPiecesAsWhole) {
  const std::string text(100000, 'x');
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{65536}, text.size()}) {
    Sha256Stream stream;
    for (size_t at = 0; at < text.size(); at += piece) stream.Update({bytes + at, std::min(piece, text.size() - at)});
    EXPECT_EQ(stream.Finish(), Sha256({bytes, text.size()})) << piece;
  }
  Sha256Stream nothing;
  EXPECT_EQ(ToLowerHex(nothing.Finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace kumoyomi
