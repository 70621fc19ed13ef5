// Web search for a message: the result links of a results page (unwrapped,
// cut, completed, the engine's own dropped, three at most), and a search
// that fails giving no links.

#include "app/xhelper/xai/content/web_search.h"

#include <gtest/gtest.h>

#include "default-http-client/default_http_client.h"
#include "scheduler/block_on.h"
#include "xlog/xlog.h"

namespace {

using namespace quorvel_ai_chat::app::xhelper::xai::content;

// The engine's domain is passed in because links that contain it are dropped. The results become
// plain strings so that a failed comparison prints readably.
std::vector<std::string> urls(std::string_view html) {
  std::vector<std::string> out;
  for (const auto& u : web_search_result_urls(html, "duckduckgo.com")) out.push_back(u.into_string());
  return out;
}

// The class attribute holds an extra "x", so a result link must be recognised by one class among
// several and not by the whole attribute.
std::string result(std::string_view href) { return "<div><a class=\"x result__a\" href=\"" + std::string(href) + "\">t</a></div>"; }

TEST(WebSearch, ResultLinksOfAPage) {
  struct Case {
    const char* what;
    std::string html;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
    { "redirect form, cut at the first ampersand after decoding",
      result("//duckduckgo.com/l/?uddg=https%3A%2F%2Fexample.org%2Fdocs%3Fa%3D1%26b%3D2&amp;rut=abc"),
      { "https://example.org/docs?a=1" } },
    { "protocol-relative", result("//example.org/p"), { "https://example.org/p" } },
    { "relative to the engine: dropped", result("/about"), {} },
    { "www without a scheme", result("www.example.org/x"), { "https://www.example.org/x" } },
    { "neither scheme nor www: kept as it is", result("example.org/y"), { "example.org/y" } },
    { "the engine's domain in the query: dropped", result("https://example.org/?ref=duckduckgo.com"), {} },
    { "a redirect that is not UTF-8 stays encoded and is dropped", result("//duckduckgo.com/l/?uddg=%FF%FE"), {} },
    { "no href, other classes", "<a class=\"result__a\">x</a><a class=\"result\" href=\"https://a.org\">y</a>", {} },
    { "five results: the first three in document order",
      result("https://1.org") + "<p>" + result("https://2.org") + "</p>" + result("https://3.org") + result("https://4.org") +
          result("https://5.org"),
      { "https://1.org", "https://2.org", "https://3.org" } },
    { "not a results page", "<html><body>blocked</body></html>", {} },
  };
  // EXPECT_EQ lets the remaining cases run after a failure, and the printed text names the one
  // that failed.
  for (const auto& c : cases) EXPECT_EQ(urls(c.html), c.expected) << c.what;
}

TEST(WebSearch, AnUnreachableEngineGivesNoLinksAndOneErrorLine) {
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  auto client = default_http_client::DefaultHttpClient::create(std::move(options));
  WebSearchEngine engine;
  // Nothing is expected to listen on port 1, so the connection is refused without leaving the
  // machine.
  engine.results_url = "http://127.0.0.1:1";
  xlog::ScopedCapture log;
  auto task = compute_content_web_search_urls("query", client, engine);
  // The wait is bounded so that a hang fails the test. The output may be taken once the task has
  // finished, hence the ASSERT.
  ASSERT_TRUE(scheduler::block_on_for(task, std::chrono::seconds(20)));
  EXPECT_TRUE(task.take_output().empty());
  // Each comparison adds 0 or 1. The failure must be logged, and logged once, although the caller
  // just sees an empty list.
  int errors = 0;
  for (const auto& r : log.records()) errors += r.level == xlog::scale_level(xlog::Level::Error);
  EXPECT_EQ(errors, 1);
}

}  // namespace
