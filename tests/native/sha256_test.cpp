// SHA-256 against published test vectors (FIPS 180-2), and the secure random source.
// Also built into the Windows tests, where both come from CNG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/secure_random.h"
#include "base/sha256.h"

namespace kumoyomi {
namespace {

std::string HexOf(std::string_view text) {
  return ToLowerHex(Sha256({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
}

TEST(Sha256, PublishedVectors) {
  EXPECT_EQ(HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(HexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(HexOf(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(SecureRandom, FillsWithFreshBytes) {
  std::array<uint8_t, 16> a{}, b{};
  SecureRandomBytes(a);
  SecureRandomBytes(b);
  EXPECT_NE(a, b);  // equal by chance once in 2^128
  std::vector<uint8_t> empty;
  SecureRandomBytes(empty);  // nothing to do, no error
}

}  // namespace
}  // namespace kumoyomi
