#pragma once
// ChatCompletionsServer: a loopback HTTP server on 127.0.0.1 that answers
// chat-completions requests ("/v1/chat/completions", and OpenRouter's
// "/api/v1/chat/completions") as a provider does: a server-sent-event stream
// of chunks, written piece by piece, or a failure status with an error body.
// The script decides how the stream ends: finished, cut short mid-body,
// stalled silent, or stalled with keep-alive comments until the client leaves.
//
//   ChatCompletionsServer server;
//   server.set_script(ChatCompletionsScript::stream({
//       chat_chunk_line("Hel"), chat_chunk_line("lo"), "data: [DONE]\n\n" }));
//   provider.set_api_url(server.base_url());
//   ...  // the client streams "Hel", "lo"
//   server.requests().at(0).body;  // the request body as received

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_server.h"

namespace testing_support {

// "data: {chunk with one choice whose delta carries `content`}\n\n".
std::string chat_chunk_line(std::string_view content, std::string_view model = "grok-4");
// The final usage chunk: no choices, the three counts.
std::string chat_usage_line(std::uint32_t prompt_tokens, std::uint32_t completion_tokens);
// A JSON string literal of `text`.
std::string json_quoted(std::string_view text);

struct ChatCompletionsScript {
  enum class End : std::uint8_t {
    Finish,     // the body ends normally after the pieces
    Abort,      // the body is cut short after the pieces
    Stall,      // nothing more is sent until the client leaves or the server stops
    KeepAlive,  // ":" comment lines every 10 ms until the client leaves
  };

  int status { 200 };
  // For a failure status: the body, sent as application/json.
  std::string error_body;
  // Written one by one, each as its own piece of the body.
  std::vector<std::string> pieces;
  std::chrono::milliseconds gap { 0 };
  End end { End::Finish };

  static ChatCompletionsScript stream(std::vector<std::string> pieces, End end = End::Finish);
  static ChatCompletionsScript failure(int status, std::string body);
};

class ChatCompletionsServer {
 public:
  ChatCompletionsServer();
  ~ChatCompletionsServer();
  ChatCompletionsServer(const ChatCompletionsServer&) = delete;
  ChatCompletionsServer& operator=(const ChatCompletionsServer&) = delete;

  // "http://127.0.0.1:<port>": the API base URL for a provider.
  std::string base_url() const;
  // The answer to every following request.
  void set_script(ChatCompletionsScript script);

  std::vector<ServedRequest> requests() const { return m_server.requests(); }
  // True when a stalled or keep-alive stream saw its client leave within `limit`.
  bool wait_for_client_gone(std::chrono::milliseconds limit) const { return m_server.wait_for_disconnect(limit); }

 private:
  struct Shared {
    std::mutex mutex;
    ChatCompletionsScript script;
  };
  std::shared_ptr<Shared> m_shared;
  HttpServer m_server;
};

}  // namespace testing_support
