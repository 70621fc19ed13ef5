/*
 * Asks a search engine's HTML page for a text and picks the result links out of the answer. The
 * coroutine gathers the page body and hands it to web_search_result_urls, which walks the Gumbo
 * tree for elements of class "result__a" and passes each href through result_url to be unwrapped,
 * completed or dropped. A read that fails midway shows only as fewer links or none.
 */
#include "app/xhelper/xai/content/web_search.h"

#include <gumbo.h>

#include <optional>

#include "xlog/xlog.h"
#include "xstd/percent_encoding.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::app::xhelper::xai::content {
namespace {


// Compares whole class names, so "result__a" is found in "x result__a" but not in "result__abc".
bool has_class(const GumboElement& element, std::string_view name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, "class");
  if (!attribute) return false;
  std::string_view classes(attribute->value);
  std::size_t start = 0;
  while (start < classes.size()) {
    std::size_t end = classes.find_first_of(" \t\n\f\r", start);
    if (end == std::string_view::npos) end = classes.size();
    if (classes.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

// The link a result's "href" stands for, or nothing when it points into
// the engine's own site.
std::optional<std::string> result_url(std::string_view href, std::string_view site_domain) {
  std::string value(href);
  std::string redirect = "//" + std::string(site_domain) + "/l/?uddg=";
  if (value.starts_with(redirect)) {
    std::string decoded = xstd::percent_decode(std::string_view(value).substr(redirect.size()));
    // A target that does not decode to UTF-8 keeps its redirect form, which still holds the site
    // domain and is therefore dropped at the end.
    if (xstd::string_utf::is_valid_utf8(decoded)) value = std::move(decoded);
  }
  if (auto amp = value.find('&'); amp != std::string::npos) value.resize(amp);
  if (value.starts_with("//")) {
    value = "https:" + value;
  } else if (value.starts_with("/")) {
    // A path on the site, such as "/about", is given the site's host here so that the domain check
    // below drops it.
    value = "https://" + std::string(site_domain) + value;
  }
  if (!value.starts_with("http://") && !value.starts_with("https://") && value.starts_with("www.")) {
    value = "https://" + value;
  }
  if (value.find(site_domain) != std::string::npos) return std::nullopt;
  return value;
}

}  // namespace

std::vector<xstd::SharedString> web_search_result_urls(std::string_view html, std::string_view site_domain) {
  std::vector<xstd::SharedString> urls;
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  // Document order without recursion: a hostile page may nest deeply.
  std::vector<const GumboNode*> stack { output->root };
  while (!stack.empty() && urls.size() < kWebSearchResults) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    // v is a union whose element member is set only for these two node types, so text and comments
    // must be skipped before it is read.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    const GumboElement& element = node->v.element;
    if (has_class(element, "result__a")) {
      if (const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href")) {
        if (auto url = result_url(href->value, site_domain)) {
          XLOG_DEBUG(kWebSearchTarget, "web search, url={}", *url);
          urls.push_back(xstd::SharedString(std::move(*url)));
        }
      }
    }
    // Pushed last to first, so the first child is popped next and the results keep page order.
    for (unsigned i = element.children.length; i > 0; --i) {
      stack.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
    }
  }
  // The href values die with this tree; the kept links are strings of their own, made by
  // result_url.
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return urls;
}

// Parameters are taken by value so that they live in the coroutine frame across the awaits.
scheduler::Task<std::vector<xstd::SharedString>> compute_content_web_search_urls(
    xstd::SharedString text, std::shared_ptr<http_client::HttpClient> client, WebSearchEngine engine) {
  std::string link = engine.results_url + "/html?q=" + xstd::percent_encode_unreserved(text.view());
  XLOG_DEBUG(kWebSearchTarget, "web search, link={}", link);
  // Made before it is awaited: g++ 12 destroys a temporary inside a co_await expression twice.
  auto get = client->get(link, http_client::AsyncBody(), true);
  auto sent = co_await get;
  if (sent.is_error()) {
    XLOG_ERROR(kWebSearchTarget, "web search failed, error={}", sent.error().display_chain());
    co_return std::vector<xstd::SharedString> {};
  }
  auto response = std::move(sent).value();
  // A read cut short keeps what arrived; the page is looked at only as far as it came.
  std::string page;
  for (;;) {
    auto next = co_await response.body.next_chunk();
    if (next.is_error() || !next.value()) break;
    page += *next.value();
    // Checked after the chunk is added, so the page may pass 8 MiB by at most one chunk.
    if (page.size() > 8u * 1024 * 1024) break;
  }
  if (!xstd::string_utf::is_valid_utf8(page)) page.clear();
  co_return web_search_result_urls(page, engine.site_domain);
}

}  // namespace quorvel_ai_chat::app::xhelper::xai::content
