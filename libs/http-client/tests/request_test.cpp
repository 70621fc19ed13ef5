/*
 * Covers the parts of a request: URI parsing, header checks and lookup, the builder and the layout
 * of RedirectPolicy. The URI and header rules are tested on their own and then through
 * RequestBuilder, where a refused value turns into the error that `body` returns, with a context
 * in front of the cause. What the builder keeps is read back from the finished request.
 */
#include "http-client/request.h"

#include <gtest/gtest.h>

#include "http-client/redirect_policy.h"

namespace http_client {
namespace {

// `canonical` is the text expected after parsing; it is compared only when `ok` is set, so refused
// cases leave it empty.
struct UriCase {
  const char* text;
  bool ok;
  const char* canonical;
};

class UriParse : public ::testing::TestWithParam<UriCase> {};

TEST_P(UriParse, AcceptsOrRefuses) {
  const UriCase& c = GetParam();
  auto uri = Uri::parse(c.text);
  // Stops the test on a mismatch, because the next step reads the value, which exists only after a
  // successful parse.
  ASSERT_EQ(uri.ok(), c.ok) << c.text;
  if (c.ok) {
    EXPECT_EQ(uri->text(), c.canonical);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UriParse,
                         ::testing::Values(UriCase{"https://example.com/v1/models?x=1", true, "https://example.com/v1/models?x=1"},
                                           UriCase{"http://127.0.0.1:8080", true, "http://127.0.0.1:8080/"},
                                           UriCase{"http://u:p@host/a", true, "http://u:p@host/a"},
                                           UriCase{"http://host?q", true, "http://host/?q"},
                                           UriCase{"http://host/a#frag", true, "http://host/a"},
                                           UriCase{"/relative?x", true, "/relative?x"},
                                           UriCase{"host:443", true, "host:443"},
                                           UriCase{"http://[::1]:80/", true, "http://[::1]:80/"},
                                           UriCase{"", false, ""},
                                           UriCase{"http://exa mple.com/", false, ""},
                                           UriCase{"http://example.com/a b", false, ""},
                                           UriCase{"http://example.com/\x7f", false, ""},
                                           UriCase{"http://example.com/\xc3\xa9", false, ""},
                                           UriCase{"http:///path", false, ""},
                                           UriCase{"1http://host/", false, ""},
                                           UriCase{"http://a@b@c/", false, ""},
                                           UriCase{"host/path", false, ""}));

TEST(Uri, Parts) {
  auto uri = Uri::parse("https://user@example.com:8443/v1/x?y=2").value();
  EXPECT_EQ(uri.scheme(), "https");
  // The authority keeps the user and the port; it is not split further.
  EXPECT_EQ(uri.authority(), "user@example.com:8443");
  EXPECT_EQ(uri.path_and_query(), "/v1/x?y=2");
  EXPECT_TRUE(uri.is_absolute());
  EXPECT_FALSE(Uri::parse("/x").value().is_absolute());
}

TEST(HeaderValidation, ValueBytes) {
  // Tries each possible byte as a one-byte value. The counter is an int because an 8-bit one could
  // never reach 256 and end the loop.
  for (int b = 0; b < 256; ++b) {
    std::string value(1, static_cast<char>(b));
    // Accepts everything from the blank upwards except DEL (127), and the tab (9) as the one
    // control byte.
    bool expected = (b >= 32 && b != 127) || b == 9;
    EXPECT_EQ(is_valid_header_value(value), expected) << b;
  }
}

TEST(HeaderValidation, Names) {
  EXPECT_TRUE(is_valid_header_name("Content-Type"));
  EXPECT_TRUE(is_valid_header_name("x-api-key"));
  // These are the punctuation characters that HTTP allows in a token besides letters and digits.
  EXPECT_TRUE(is_valid_header_name("!#$%&'*+-.^_`|~"));
  EXPECT_FALSE(is_valid_header_name(""));
  EXPECT_FALSE(is_valid_header_name("Bad Name"));
  EXPECT_FALSE(is_valid_header_name("Bad:Name"));
  EXPECT_FALSE(is_valid_header_name("B\xc3\xa4"));
}

TEST(HeaderMap, AppendInsertAndLookupIgnoreCase) {
  HeaderMap headers;
  headers.append("Accept", HeaderValue("a"));
  headers.append("X-One", HeaderValue("1"));
  headers.append("accept", HeaderValue("b"));
  EXPECT_EQ(headers.get_all("ACCEPT").size(), 2u);
  // With several values under one name, `get` returns the one appended first.
  EXPECT_EQ(*headers.get("accept"), "a");
  // Replaces both "Accept" entries by one, which takes the place of the first and the new spelling
  // of the name: three entries become "ACCEPT", "X-One".
  headers.insert("ACCEPT", HeaderValue("c"));
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers.entries()[0].first, "ACCEPT");
  EXPECT_EQ(headers.entries()[0].second, "c");
  EXPECT_EQ(headers.entries()[1].first, "X-One");
  headers.remove("x-one");
  EXPECT_FALSE(headers.contains("X-One"));
}

TEST(HeaderValue, SensitiveDebugHidesBytes) {
  // The second argument marks the value as sensitive, so its debug text is a fixed word instead of
  // the bytes.
  HeaderValue secret("Bearer sk-123", true);
  EXPECT_EQ(secret.debug(), "Sensitive");
  EXPECT_EQ(HeaderValue("plain").debug(), "plain");
}

TEST(RequestBuilder, BuildsInAnyOrder) {
  // Repeats a header and an extension on purpose: both "X-A" values stay, while the later
  // RedirectPolicy replaces the earlier, since extensions are looked up by type.
  auto request = RequestBuilder()
                     .header("X-A", "1")
                     .uri("https://example.com/a")
                     .extension(RedirectPolicy::limited(3))
                     .method("POST")
                     .header("X-A", "2")
                     .extension(RedirectPolicy::never())
                     .body(AsyncBody("hi"));
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->uri.text(), "https://example.com/a");
  EXPECT_EQ(request->headers.get_all("x-a").size(), 2u);
  EXPECT_EQ(*request->extensions.get<RedirectPolicy>(), RedirectPolicy::never());
  EXPECT_TRUE(request->body.is_bytes());
}

TEST(RequestBuilder, KeepsFirstError) {
  // All three steps are invalid, so the reported error shows that the first one wins and the later
  // ones leave it alone.
  auto request = RequestBuilder()
                     .uri("http://a b/")
                     .header("Bad Name", "x")
                     .header("X-Ok", "line\nbreak")
                     .body(AsyncBody());
  ASSERT_FALSE(request.ok());
  EXPECT_EQ(request.error().display_chain(), "invalid request URI: invalid uri character");

  // Here the URI is good and the carriage return in the value fails first, ahead of the bad name.
  auto header_error = RequestBuilder().uri("http://ok/").header("X", "a\rb").header("Bad Name", "x").body({});
  ASSERT_FALSE(header_error.ok());
  EXPECT_EQ(header_error.error().display_chain(), "invalid request header: failed to parse header value");
}

TEST(RequestBuilder, HeaderValueBytesAboveAsciiAccepted) {
  // The value check works on bytes, so the two bytes of the UTF-8 letter and the tab pass and come
  // back unchanged.
  auto request = RequestBuilder().uri("http://ok/").header("X", "caf\xc3\xa9\tok").body({});
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(*request->headers.get("x"), "caf\xc3\xa9\tok");
}

TEST(RedirectPolicy, Layout) {
  // The size and the tag numbers are fixed here, so reordering the kinds or changing the size of
  // the type fails this test.
  static_assert(sizeof(RedirectPolicy) == 8);
  EXPECT_EQ(static_cast<std::uint32_t>(RedirectPolicy::never().tag), 0u);
  EXPECT_EQ(static_cast<std::uint32_t>(RedirectPolicy::limited(5).tag), 1u);
  EXPECT_EQ(RedirectPolicy::limited(5).count, 5u);
  EXPECT_EQ(static_cast<std::uint32_t>(RedirectPolicy::always().tag), 2u);
}

}  // namespace
}  // namespace http_client
