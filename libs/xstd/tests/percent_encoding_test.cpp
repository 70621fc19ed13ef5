/*
 * Checks percent encoding and its two decoders, which differ only on malformed escapes: the
 * lenient one leaves them in the text, the strict one gives no value at all.
 */
#include "xstd/percent_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentEncoding, UnreservedBytesStayEveryOtherIsEncoded) {
  EXPECT_EQ(xstd::percent_encode_unreserved("a b/\xc3\xbc"), "a%20b%2F%C3%BC");
  EXPECT_EQ(xstd::percent_encode_unreserved("A-z_0.9~"), "A-z_0.9~");
  EXPECT_EQ(xstd::percent_encode_unreserved("&+=:"), "%26%2B%3D%3A");
  EXPECT_EQ(xstd::percent_encode_unreserved(""), "");
}

TEST(PercentEncoding, DecodingKeepsWhatIsNotAnEscape) {
  EXPECT_EQ(xstd::percent_decode("a%20b%2f%C3%BC"), "a b/\xc3\xbc");
  EXPECT_EQ(xstd::percent_decode("100%"), "100%");
  // The first escape has no hex digits and the second ends after one, so both stay as they are.
  EXPECT_EQ(xstd::percent_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(xstd::percent_decode("a+b"), "a+b");
  EXPECT_EQ(xstd::percent_decode("%FF"), "\xff");
}

TEST(PercentEncoding, StrictDecodingRefusesAMalformedEscape) {
  EXPECT_EQ(xstd::percent_decode_strict("a%20b%2f%C3%BC+"), "a b/\xc3\xbc+");
  EXPECT_EQ(xstd::percent_decode_strict(""), "");
  // One bad escape refuses the whole text, even after a good one as in the last case.
  for (const char* bad : {"100%", "%zz", "%4", "a%2", "%g0", "ok%20%"}) {
    EXPECT_EQ(xstd::percent_decode_strict(bad), std::nullopt) << bad;
  }
}

}  // namespace
