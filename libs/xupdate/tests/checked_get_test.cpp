/*
 * Tests the guarded HTTP fetch at two levels. The first two tests call the pure URL helpers:
 * check_url applies a UrlPolicy, and resolve_location turns a redirect target into an absolute
 * address. The last test runs the whole request through the local get() helper against a loopback
 * server, where the server's running request count shows which hops were really sent. Its counts
 * build on one another, so its requests must stay in order.
 */
#include "xupdate/checked_get.h"

#include <gtest/gtest.h>

#include "scheduler/block_on.h"
#include "testing/http_server.h"
#include "update_fixture.h"

namespace {

using testing_support::HttpServer;
using testing_support::Reply;
using xupdate::UrlPolicy;

TEST(CheckedGet, OnlyHttpsOrLoopbackHttpWhenAllowed) {
  struct Case {
    const char* url;
    bool strict;     // allowed with the program's policy
    bool loopback;   // allowed with the tests' policy
  };
  // The host is matched whole, so 127.0.0.1.example.com is not loopback although it begins like
  // it. The scheme is matched without regard to case. Relative and empty texts are refused under
  // both policies.
  const Case cases[] = {
      {"https://updates.example.com/setup", true, true},
      {"HTTPS://updates.example.com/setup", true, true},
      {"http://updates.example.com/setup", false, false},
      {"http://127.0.0.1:8080/setup", false, true},
      {"http://localhost/setup", false, true},
      {"http://[::1]:9/setup", false, true},
      {"http://127.0.0.1.example.com/setup", false, false},
      {"http://user@127.0.0.2/setup", false, false},
      {"ftp://updates.example.com/setup", false, false},
      {"file:///tmp/setup", false, false},
      {"/setup", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto strict = xupdate::check_url(c.url, UrlPolicy {});
    EXPECT_EQ(strict.ok(), c.strict);
    // error() is read only when a refusal is expected; the message repeats the url exactly as
    // given.
    if (!c.strict) {
      EXPECT_EQ(strict.error().message(), std::string("refused insecure url: ") + c.url);
    }
    EXPECT_EQ(xupdate::check_url(c.url, UrlPolicy {true}).ok(), c.loopback);
  }
}

TEST(CheckedGet, ResolvesRedirectLocations) {
  struct Case {
    const char* location;
    const char* resolved;
  };
  // The base is /files/setup?token=1 on port 8443. A bare name replaces the last path segment and
  // drops the base's query, giving /files/setup-2, while a leading slash replaces the whole path.
  // A leading // keeps just the scheme, so the port goes too.
  const Case cases[] = {
      {"https://cdn.example.com/v/setup", "https://cdn.example.com/v/setup"},
      {"//cdn.example.com/setup", "https://cdn.example.com/setup"},
      {"/other/setup", "https://updates.example.com:8443/other/setup"},
      {"setup-2", "https://updates.example.com:8443/files/setup-2"},
      {"next?x=1", "https://updates.example.com:8443/files/next?x=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(xupdate::resolve_location("https://updates.example.com:8443/files/setup?token=1", c.location).value(),
              c.resolved);
  }
  // An empty Location is an error, not a request for the same page again.
  EXPECT_TRUE(xupdate::resolve_location("https://updates.example.com/", "").is_error());
}

// Blocks the test until the response arrives; the body is still to be read by the caller.
xstd::Result<http_client::Response> get(std::string url, UrlPolicy policy) {
  return scheduler::block_on(xupdate::checked_get(update_fixture::loopback_client(), std::move(url), policy));
}

TEST(CheckedGet, FollowsRedirectsItselfAndRefusesAPlainHttpHop) {
  HttpServer server;
  server.route("GET", "/a", Reply::redirect("/b"));
  server.route("GET", "/b", Reply::redirect(server.url("/c"), 307));
  server.route("GET", "/c", Reply::text("installer"));
  server.route("GET", "/away", Reply::redirect("http://updates.example.com/setup", 301));
  server.route("GET", "/loop", Reply::redirect("/loop"));

  auto followed = get(server.url("/a"), UrlPolicy {true});
  ASSERT_TRUE(followed.ok()) << followed.error().display_chain();
  EXPECT_EQ(followed->status, 200);
  EXPECT_EQ(scheduler::block_on(followed->body.read_to_string(http_client::kJsonAnswerBytes)).value(), "installer");
  // One request each for /a, /b and /c.
  EXPECT_EQ(server.request_count(), 3u);

  // The hop to plain http elsewhere is never asked.
  auto away = get(server.url("/away"), UrlPolicy {true});
  ASSERT_TRUE(away.is_error());
  EXPECT_EQ(away.error().message(), "refused insecure url: http://updates.example.com/setup");
  // Three from before plus /away itself; the refused hop adds nothing.
  EXPECT_EQ(server.request_count(), 4u);

  auto looping = get(server.url("/loop"), UrlPolicy {true});
  ASSERT_TRUE(looping.is_error());
  EXPECT_EQ(looping.error().message(), "too many redirects, url=" + server.url("/loop"));
  // The first /loop request is not a redirect, so the limit allows 1 + kMaxRedirects requests
  // before the error.
  EXPECT_EQ(server.request_count(), 4u + 1 + xupdate::kMaxRedirects);

  // The program's own policy asks nothing of a plain-http loopback server.
  auto strict = get(server.url("/c"), UrlPolicy {});
  ASSERT_TRUE(strict.is_error());
  EXPECT_EQ(strict.error().message(), "refused insecure url: " + server.url("/c"));
  // Unchanged from the check above: the url is refused before a connection carries a request.
  EXPECT_EQ(server.request_count(), 4u + 1 + xupdate::kMaxRedirects);
}

}  // namespace
