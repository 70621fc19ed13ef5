/*
 * Plays a scripted model reply over a loopback HTTP server, in the wire format of a chosen
 * provider family. A test takes a row from the family table and a script of texts, a gap and an
 * ending, and points its client at the server's base URL. For each request the handler writes the
 * opening frame, then one delta frame per text, then the ending. After each delta it adds an entry
 * to a log that the test reads under the same mutex, so a test can compare what the client shows
 * with what had been sent by a given moment.
 */
#pragma once
// Test helpers of the streamed-reply tests: one loopback server per family
// of reply streams (chat completions, Anthropic messages, Responses API),
// each writing a reply's texts as that family frames them, and ending it as
// asked: finished, cut short, or held open (with comment lines) until the
// client leaves. The server notes how many bytes of text it has sent, and
// when.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ai/provider/provider.h"
#include "testing/anthropic_server.h"
#include "testing/chat_completions_server.h"
#include "testing/http_server.h"
#include "testing/responses_server.h"

namespace test_fixtures {

enum class ReplyEnd { Finish, Cut, Hold };

// The framing functions are plain pointers that return whole frames, ready to write. A family
// without an opening or closing frame points to no_frame instead of null, because the server calls
// each pointer without checking it.
struct ReplyFamily {
  const char* name;
  ai::provider::ProviderKind kind;
  const char* path;
  std::string (*opening)();
  std::string (*delta)(std::string_view text);
  std::string (*closing)();
};

inline std::string no_frame() { return {}; }
inline std::string chat_delta(std::string_view text) { return testing_support::chat_chunk_line(text); }
inline std::string chat_closing() { return "data: [DONE]\n\n"; }

inline std::string anthropic_opening() {
  using testing_support::anthropic_event;
  return anthropic_event("message_start",
                         R"({"type":"message_start","message":{"id":"msg_reply_1","type":"message","role":"assistant",)"
                         R"("model":"claude","content":[],"stop_reason":null,"stop_sequence":null,)"
                         R"("usage":{"input_tokens":10,"output_tokens":1}}})") +
         anthropic_event("content_block_start", R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})");
}
inline std::string anthropic_delta(std::string_view text) {
  return testing_support::anthropic_event(
      "content_block_delta",
      R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":)" + testing_support::json_quoted(text) + "}}");
}
inline std::string anthropic_closing() {
  using testing_support::anthropic_event;
  return anthropic_event("content_block_stop", R"({"type":"content_block_stop","index":0})") +
         anthropic_event("message_delta",
                         R"({"type":"message_delta","delta":{"stop_reason":"end_turn","stop_sequence":null},"usage":{"output_tokens":12}})") +
         anthropic_event("message_stop", R"({"type":"message_stop"})");
}

inline std::string responses_delta(std::string_view text) {
  return testing_support::responses_event(
      "response.output_text.delta",
      R"({"item_id":"msg_r","output_index":0,"content_index":0,"delta":)" + testing_support::json_quoted(text) +
          R"(,"logprobs":[],"sequence_number":1})");
}

// The list is a function static, so references to its rows stay valid for the whole test run.
// ReplyServer relies on this: it keeps a reference to its family, not a copy.
inline const std::vector<ReplyFamily>& reply_families() {
  static const std::vector<ReplyFamily> families = {
    { "chat completions", ai::provider::ProviderKind::XAI, "/v1/chat/completions", no_frame, chat_delta, chat_closing },
    { "Anthropic", ai::provider::ProviderKind::Anthropic, "/v1/messages", anthropic_opening, anthropic_delta,
      anthropic_closing },
    { "Responses", ai::provider::ProviderKind::OpenAI, "/v1/responses", no_frame, responses_delta, no_frame },
  };
  return families;
}

// What a reply server has sent: text bytes, with the time of each piece.
struct SentLog {
  std::mutex mutex;
  // Texts of 3 and 4 bytes leave the entries 3 and 7. The count restarts at zero with each
  // request, so the totals describe a server that is asked once.
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::size_t>> sent;  // cumulative bytes
  // Set before the first write and atomic, so a test can poll it without taking the mutex.
  std::atomic<bool> request_seen { false };

  std::size_t total() {
    std::lock_guard lock(mutex);
    return sent.empty() ? 0 : sent.back().second;
  }
  // Text bytes sent up to `t`.
  std::size_t at(std::chrono::steady_clock::time_point t) {
    std::lock_guard lock(mutex);
    std::size_t out = 0;
    for (const auto& [when, bytes] : sent) {
      // Entries stand in time order, so the first later one ends the search. With 3 bytes logged
      // at 10 ms and 7 at 20 ms, asking for 15 ms gives 3, asking for exactly 20 ms gives 7, and a
      // time before the first entry gives 0.
      if (when > t) break;
      out = bytes;
    }
    return out;
  }
};

struct ReplyScript {
  std::vector<std::string> texts;
  // Waited before each text, the first included; zero means no pause at all.
  std::chrono::milliseconds gap { 0 };
  ReplyEnd end { ReplyEnd::Finish };
};

// A loopback server of one family that answers every request with `script`.
class ReplyServer {
 public:
  ReplyServer(const ReplyFamily& family, ReplyScript script)
      : m_log(std::make_shared<SentLog>()) {
    // The handler shares ownership of the log but holds the family by reference, so the family
    // must outlive the server.
    m_server.route("POST", family.path, [&family, script = std::move(script), log = m_log](const testing_support::ServedRequest&) {
      return testing_support::Reply::streamed([&family, script, log](testing_support::ReplyStream& out) {
        log->request_seen = true;
        if (!out.write(family.opening())) return;
        std::size_t bytes = 0;
        for (const auto& text : script.texts) {
          if (script.gap.count() && !out.pause(script.gap)) return;
          if (!out.write(family.delta(text))) return;
          // Counts the bare text, not its frame or JSON escapes, and only after the write
          // succeeded, so a piece that failed to go out is never logged.
          bytes += text.size();
          std::lock_guard lock(log->mutex);
          log->sent.emplace_back(std::chrono::steady_clock::now(), bytes);
        }
        switch (script.end) {
          case ReplyEnd::Finish: out.write(family.closing()); break;
          case ReplyEnd::Cut: out.abort(); break;
          // The colon lines are event-stream comments, which carry no data to the client. The 60
          // seconds bound the hold if the client never leaves.
          case ReplyEnd::Hold: out.wait_for_client_gone(std::chrono::seconds(60), ":\n\n"); break;
        }
      });
    });
  }

  std::string base_url() const { return m_server.url(""); }
  SentLog& log() { return *m_log; }
  bool wait_for_client_gone(std::chrono::milliseconds limit) const { return m_server.wait_for_disconnect(limit); }
  std::size_t request_count() const { return m_server.request_count(); }

 private:
  std::shared_ptr<SentLog> m_log;
  testing_support::HttpServer m_server;
};

}  // namespace test_fixtures
