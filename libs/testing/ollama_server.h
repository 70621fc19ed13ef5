#pragma once
// OllamaServer: a loopback HTTP server on 127.0.0.1 that answers Ollama chat
// requests (POST "/api/chat") as a local Ollama does: one JSON record per
// line (application/x-ndjson) written piece by piece, one whole record for
// a request with streaming off (application/json), or a failure status with
// the server's body text. A stream either finishes or is cut short.
//
//   OllamaServer server;
//   server.set_script(OllamaScript::stream({ ollama_chat_line("Hel"), ollama_chat_line("lo"), ollama_done_line(26, 2) }));
//   provider.set_api_url(server.base_url());
//   ...  // the client streams "Hel", "lo", and the count 28
//   server.requests().at(0).body;  // the request body as received

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_server.h"

namespace testing_support {

// One streamed record whose message carries `content` (and `thinking` when
// given), with its line feed.
std::string ollama_chat_line(std::string_view content, std::string_view thinking = {}, std::string_view model = "llama3.2");
// The last record of a stream: empty content, "done" true, `done_reason`
// and the two counts, with its line feed.
std::string ollama_done_line(std::uint64_t prompt_eval_count, std::uint64_t eval_count, std::string_view done_reason = "stop",
                             std::string_view model = "llama3.2");

struct OllamaScript {
  enum class End : std::uint8_t {
    Finish,  // the body ends normally after the pieces
    Abort,   // the connection closes with the body cut short after the pieces
  };

  int status { 200 };
  // For a failure status: the body, sent as text/plain.
  std::string error_body;
  // Written one by one, each as its own piece of the body.
  std::vector<std::string> pieces;
  std::string content_type { "application/x-ndjson" };
  std::chrono::milliseconds gap { 0 };
  End end { End::Finish };

  static OllamaScript stream(std::vector<std::string> pieces, End end = End::Finish);
  // The answer to a request with streaming off: one record, as application/json.
  static OllamaScript whole(std::string record);
  static OllamaScript failure(int status, std::string body);
};

class OllamaServer {
 public:
  OllamaServer();
  ~OllamaServer();
  OllamaServer(const OllamaServer&) = delete;
  OllamaServer& operator=(const OllamaServer&) = delete;

  // "http://127.0.0.1:<port>": the server URL for the provider.
  std::string base_url() const;
  // The answer to every following request.
  void set_script(OllamaScript script);

  std::vector<ServedRequest> requests() const { return m_server.requests(); }

 private:
  struct Shared {
    std::mutex mutex;
    OllamaScript script;
  };
  std::shared_ptr<Shared> m_shared;
  HttpServer m_server;
};

}  // namespace testing_support
