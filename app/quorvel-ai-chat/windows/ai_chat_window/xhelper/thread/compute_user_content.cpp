#include "windows/ai_chat_window/xhelper/thread/compute_user_content.h"

#include <optional>
#include <system_error>
#include <utility>

#include "ai/provider/xmedia.h"
#include "xfile/file.h"
#include "xlog/xlog.h"
#include "io-runtime/runtime.h"
#include "xstd/string_utf.h"
#include "xstd/uuid.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread {
namespace {


// NOTE: two g++ 12 coroutine faults shape this code: a value taken out of a
// result by CO_TRY's statement expression, and a temporary inside a
// co_await expression, are destroyed twice. Values come out by an explicit
// check, and every awaited task is made in a statement of its own first.

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A link written without a scheme ("example.org/a") is a web address too;
// one with any other scheme ("file:", "ftp:") is not fetched.
bool is_web_address(std::string_view url) {
  if (starts_with_ignoring_case(url, "http://") || starts_with_ignoring_case(url, "https://")) return true;
  auto colon = url.find(':');
  auto slash = url.find('/');
  if (colon == std::string_view::npos) return true;
  // "host:8080/path" has a port, not a scheme.
  if (slash != std::string_view::npos && slash < colon) return true;
  // What follows the colon must be a port: digits up to the path.
  std::string_view rest = url.substr(colon + 1);
  std::string_view port = rest.substr(0, rest.find('/'));
  return !port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos;
}

struct LinkFetch {
  std::string url;
  scheduler::Task<xstd::Result<xstd::SharedString>> task;
};

}  // namespace

scheduler::Task<xstd::Result<xstd::SharedString>> fetch_link_text(std::shared_ptr<http_client::HttpClient> client,
                                                                  std::string url, std::uint64_t max_bytes) {
  if (!is_web_address(url)) co_return xstd::error("link scheme is not http or https");
  auto get = client->get(url, http_client::AsyncBody(), true);
  auto sent = co_await get;
  if (sent.is_error()) co_return std::move(sent).error();
  auto response = std::move(sent).value();
  std::string body;
  for (;;) {
    auto next = co_await response.body.next_chunk();
    if (next.is_error()) co_return std::move(next).error();
    auto chunk = std::move(next).value();
    if (!chunk) break;
    if (body.size() + chunk->size() > max_bytes) {
      co_return xstd::error("linked page is larger than " + http_client::size_text(max_bytes));
    }
    body += *chunk;
  }
  if (!xstd::string_utf::is_valid_utf8(body)) co_return xstd::error("linked page is not UTF-8");
  co_return xstd::SharedString(std::move(body));
}

scheduler::Task<xstd::Result<ai::Content>> compute_user_content(xstd::SharedString text,
                                                                std::vector<xstd::SharedString> links,
                                                                std::vector<Attachment> attachments,
                                                                std::shared_ptr<http_client::HttpClient> client,
                                                                std::filesystem::path files_dir) {
  XLOG_DEBUG(kComputeUserContentTarget, "compute_user_content");
  if (links.empty() && attachments.empty()) co_return ai::Content(std::move(text));
  std::vector<ai::Part> parts;
  parts.push_back(ai::Part::text(text));

  // Every page is requested before the first is awaited.
  io_runtime::Runtime* runtime = io_runtime::Runtime::current();
  std::vector<LinkFetch> fetches;
  fetches.reserve(links.size());
  for (const auto& link : links) {
    XLOG_DEBUG(kComputeUserContentTarget, "url={}", link.view());
    std::string url(link.view());
    auto task = fetch_link_text(client, url);
    if (runtime) task = runtime->spawn(std::move(task));
    fetches.push_back({ std::move(url), std::move(task) });
  }
  for (std::size_t i = 0; i < fetches.size(); ++i) {
    auto page = co_await fetches[i].task;
    if (page.is_error()) {
      XLOG_ERROR(kComputeUserContentTarget, "url={}, error={}", fetches[i].url, page.error().display_chain());
      continue;
    }
    parts.push_back(ai::LinkPart { ai::Link { links[i], std::move(page).value() } });
  }

  std::vector<std::filesystem::path> copied;
  for (const auto& attachment : attachments) {
    std::filesystem::path destination = files_dir / xstd::random_uuid_v4();
    auto copy = [source = attachment.path, destination](const std::atomic<bool>*) {
      return xfile::file::copy_file(source, destination);
    };
    auto copying = io_runtime::run_blocking(std::move(copy));
    xstd::Result<xfile::StoredName> stored = co_await copying;
    if (stored.is_error()) {
      // The send fails as a whole: the copies made for it so far are nobody's.
      for (const auto& earlier : copied) {
        std::error_code ignored;
        std::filesystem::remove(earlier, ignored);
      }
      co_return std::move(stored).error();
    }
    auto name = std::move(stored).value();
    copied.push_back(name.path);
    ai::File file;
    file.path = xstd::SharedString(xstd::string_utf::is_valid_utf8(name.path.native()) ? name.path.native() : std::string());
    const std::string file_name = attachment.path.filename().native();
    if (xstd::string_utf::is_valid_utf8(file_name)) {
      if (auto shown = xstd::string_utf::clean_name(file_name); !shown.empty()) file.name = xstd::SharedString(std::move(shown));
    }
    file.file_type = static_cast<ai::FileType>(name.file_type);
    parts.push_back(ai::FilePart { std::move(file) });
  }
  co_return ai::Content(std::move(parts));
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread
