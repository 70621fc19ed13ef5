// The pages a user's links name: only http and https are fetched, redirects
// included, and a page is read to its cap at most.

#include "windows/ai_chat_window/xhelper/thread/compute_user_content.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "scheduler/block_on.h"
#include "testing/http_server.h"

namespace {

using quorvel_ai_chat::windows::ai_chat_window::xhelper::thread::fetch_link_text;
using testing_support::HttpServer;
using testing_support::Reply;

xstd::Result<xstd::SharedString> fetch(const std::string& url, std::uint64_t cap = 1024) {
  auto task = fetch_link_text(test_fixtures::loopback_client(std::chrono::seconds(20)), url, cap);
  if (!scheduler::block_on_for(task, std::chrono::seconds(20))) std::abort();
  return task.take_output();
}

TEST(FetchLinkText, OnlyWebPagesWithinTheCap) {
  HttpServer web;
  web.route("GET", "/page", Reply::text("<p>hi</p>"));
  web.route("GET", "/to-file", Reply::redirect("file:///etc/passwd"));
  web.route("GET", "/to-page", Reply::redirect(web.url("/page")));
  web.route("GET", "/big", Reply::text(std::string(1025, 'x')));
  web.route("GET", "/missing-page", Reply::text("not here", 404));

  EXPECT_EQ(fetch(web.url("/page")).value(), xstd::SharedString("<p>hi</p>"));
  EXPECT_EQ(fetch(web.url("/to-page")).value(), xstd::SharedString("<p>hi</p>"));
  // An error page is a page: its body is what the model reads.
  EXPECT_EQ(fetch(web.url("/missing-page")).value(), xstd::SharedString("not here"));
  EXPECT_EQ(fetch(web.url("/big"), 1024).error().display(), "linked page is larger than 1024 bytes");
  for (const char* url : { "file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1:70/x" }) {
    EXPECT_EQ(fetch(url).error().display(), "link scheme is not http or https") << url;
  }
  auto redirected = fetch(web.url("/to-file"));
  ASSERT_FALSE(redirected.ok());
  // The refused redirect was asked for once and not followed.
  EXPECT_EQ(web.request_count(), 6u);
}

}  // namespace
