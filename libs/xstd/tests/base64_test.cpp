/*
 * Pins down the base64 encoder and decoder with fixed vectors in both directions, with round trips
 * in each mix of alphabet and padding, and with input that must be refused. Encoding hands back
 * its text directly, while decoding gives a result that is tested before its value is read. The
 * refusals compare the whole message, so its wording, the byte in hexadecimal and the offset are
 * all part of the contract.
 */
#include "xstd/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace {

namespace b64 = xstd::base64;

std::vector<std::uint8_t> bytes(std::string_view text) { return { text.begin(), text.end() }; }

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
    { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" },
    { "foobar", "Zm9vYmFy" },
  };
  for (auto [plain, encoded] : vectors) {
    EXPECT_EQ(b64::encode(std::string_view(plain)), encoded);
    auto decoded = b64::decode(encoded);
    ASSERT_TRUE(decoded.ok()) << encoded;
    EXPECT_EQ(*decoded, bytes(plain));
  }
  // The bits 111110 111111 1111 give 62, 63 and, filled up with two zero bits, 60. The first two
  // are the values whose symbols differ between the alphabets.
  EXPECT_EQ(b64::encode(std::string_view("\xFB\xFF"), b64::Alphabet::UrlSafe, b64::Padding::None), "-_8");
  EXPECT_EQ(b64::encode(std::string_view("\xFB\xFF")), "+/8=");
  EXPECT_EQ(*b64::decode("-_8", b64::Alphabet::UrlSafe, b64::Padding::None), bytes("\xFB\xFF"));
}

TEST(Base64, RoundTripsEveryLength) {
  std::mt19937 random(7);
  // Lengths 0 to 69 take in every remainder modulo 3, so zero, one and two padding signs all
  // occur.
  for (std::size_t length = 0; length < 70; ++length) {
    std::vector<std::uint8_t> data(length);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    for (auto alphabet : { b64::Alphabet::Standard, b64::Alphabet::UrlSafe })
      for (auto padding : { b64::Padding::Canonical, b64::Padding::None }) {
        auto decoded = b64::decode(b64::encode(data, alphabet, padding), alphabet, padding);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(*decoded, data);
      }
  }
}

TEST(Base64, RefusesNonCanonicalInput) {
  // A last symbol may not carry bits that no byte uses: "g" is 100000 and leaves four zero bits
  // after one byte, while "h" is 100001 and is refused. One symbol over a multiple of four holds
  // just six bits, too few for a byte, so "Z" and "Zm9vY===" fail on length.
  const std::pair<const char*, const char*> cases[] = {
    { "Zg", "invalid base64 padding" },              // padding missing
    { "Zg=", "invalid base64 padding" },             // padding short
    { "Zm8==", "invalid base64 padding" },           // padding too long
    { "Zh==", "invalid base64 last symbol 0x68 at offset 1" },  // bits left over
    { "Zm9=", "invalid base64 last symbol 0x39 at offset 2" },
    { "Z", "invalid base64 length" },
    { "Zm9vY===", "invalid base64 length" },
    { "Zm9v\n", "invalid base64 byte 0x0A at offset 4" },
    { "Zm 9v", "invalid base64 byte 0x20 at offset 2" },
    { "Zg==Zg==", "invalid base64 byte 0x3D at offset 2" },  // symbols after padding
    { "-_8=", "invalid base64 byte 0x2D at offset 0" },      // URL-safe symbols in the standard alphabet
  };
  for (auto [input, message] : cases) {
    auto decoded = b64::decode(input);
    ASSERT_TRUE(decoded.is_error()) << input;
    EXPECT_EQ(decoded.error().display(), message) << input;
  }
  // Strictness holds the other way round too: standard symbols fail in the URL-safe alphabet, and
  // padding fails where none is expected.
  EXPECT_TRUE(b64::decode("+/8=", b64::Alphabet::UrlSafe).is_error());
  EXPECT_TRUE(b64::decode("Zg==", b64::Alphabet::Standard, b64::Padding::None).is_error());
}

}  // namespace
