#pragma once
// compute_user_content: what a user sent (the typed text, the links found
// in it, the attached files) as the content of the user message. Linked
// pages are fetched (all at once, kept in link order) and stored as they
// came; attachments are copied one after the other into the files folder
// under new random names. Runs on the async I/O runtime; each thread of a
// send calls it, so each gets its own copies.
//
//   auto content = CO_TRY(co_await compute_user_content(text, collect_links(text), attachments, client, files_dir));
//
// Only http and https addresses are fetched (redirects too: the client
// refuses other schemes), and a page is read to kMaxLinkPageBytes at most:
// the addresses come from the user's text and from a third party's results
// page. A page that fails (unreachable, larger, not UTF-8) is left out;
// an attachment that fails ends the whole computation with its error, and
// the copies already made for it are removed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/message_content.h"
#include "http-client/http_client.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread {

inline constexpr std::string_view kComputeUserContentTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::thread::compute_user_content";

inline constexpr std::uint64_t kMaxLinkPageBytes = 8ull * 1024 * 1024;  // 8 MiB

// A file chosen in the input bar: its path and the input bar's kind byte.
struct Attachment {
  std::filesystem::path path;
  std::uint8_t kind { 0 };
};

// The page text of one link, or why it was left out: "link scheme is not
// http or https", "linked page is larger than 8 MiB", "linked page is not
// UTF-8", or the client's error. Whatever the status, the body is the page.
scheduler::Task<xstd::Result<xstd::SharedString>> fetch_link_text(std::shared_ptr<http_client::HttpClient> client,
                                                                  std::string url,
                                                                  std::uint64_t max_bytes = kMaxLinkPageBytes);

scheduler::Task<xstd::Result<ai::Content>> compute_user_content(xstd::SharedString text,
                                                                std::vector<xstd::SharedString> links,
                                                                std::vector<Attachment> attachments,
                                                                std::shared_ptr<http_client::HttpClient> client,
                                                                std::filesystem::path files_dir);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::thread
