#pragma once
// Web search for a message: the message text goes to a search engine's HTML
// results page as the query, and the first three result links come back,
// unwrapped from the engine's redirect form. Never fails: a request that
// fails is logged and gives no links, a page without results gives none.
//
//   auto urls = co_await compute_content_web_search_urls(text, client, engine);
//
// The results page is a third party's answer: what it links to is fetched
// later only as http or https, capped (compute_user_content).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http-client/http_client.h"
#include "scheduler/task.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::app::xhelper::xai::content {

inline constexpr std::string_view kWebSearchTarget = "ai::xmessage_content::compute_content_web_search_urls";
inline constexpr std::size_t kWebSearchResults = 3;

// Where the results page is asked for: `results_url` + "/html?q=" + the
// text's UTF-8 bytes percent-encoded (xstd::percent_encode_unreserved). Result links are unwrapped from "//" + `site_domain`
// + "/l/?uddg=", and links on the site domain are dropped.
struct WebSearchEngine {
  std::string results_url { "https://html.duckduckgo.com" };
  std::string site_domain { "duckduckgo.com" };
};

// The result links of a results page, in document order, at most three.
std::vector<xstd::SharedString> web_search_result_urls(std::string_view html, std::string_view site_domain);

scheduler::Task<std::vector<xstd::SharedString>> compute_content_web_search_urls(
    xstd::SharedString text, std::shared_ptr<http_client::HttpClient> client, WebSearchEngine engine);

}  // namespace quorvel_ai_chat::app::xhelper::xai::content
