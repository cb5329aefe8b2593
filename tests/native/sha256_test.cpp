// SHA-256 and PBKDF2-HMAC-SHA256 against published test vectors (FIPS 180-2, RFC 7914 and the
// SHA-256 counterparts of RFC 6070's), and the secure random source. Also built into the
// Windows tests, where all of them come from CNG: both sides give the same keys.
#include <gtest/gtest.h>

#include <stdexcept>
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

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The first 32 bytes of each published key (the key is made block by block, so a shorter one
// is the longer one's beginning).
TEST(Pbkdf2HmacSha256, PublishedVectors) {
  struct Case { std::string_view password, salt; uint32_t iterations; const char* key; };
  const Case cases[] = {
      {"passwd", "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},  // RFC 7914
      {"Password", "NaCl", 80000, "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
      {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
      {std::string_view("pass\0word", 9), std::string_view("sa\0lt", 5), 4096,
       "89b69d0516f829893c696226650a86878c029ac13ee276509d5ae58b6466a724"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToLowerHex(Pbkdf2HmacSha256(Bytes(c.password), Bytes(c.salt), c.iterations)), c.key)
        << c.password << " " << c.iterations;
  EXPECT_THROW(Pbkdf2HmacSha256(Bytes("password"), Bytes("salt"), 0), std::runtime_error);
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
