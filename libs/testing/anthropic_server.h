#pragma once
// AnthropicServer: a loopback HTTP server on 127.0.0.1 that answers
// Messages API requests ("POST /v1/messages") as the provider does: a
// server-sent-event stream ("event: <name>" then "data: <json>" and a blank
// line per event), written piece by piece, or a failure status with an error
// body. The script can also cut the body short after its pieces.
//
//   AnthropicServer server;
//   server.set_script(AnthropicScript::stream({
//       anthropic_event("ping", R"({"type":"ping"})"),
//       anthropic_event("content_block_delta", R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi"}})") }));
//   provider.set_api_url(server.base_url());
//   server.requests().at(0).body;  // the request body as received

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_server.h"

namespace testing_support {

// "event: <name>\ndata: <data>\n\n".
std::string anthropic_event(std::string_view name, std::string_view data);

struct AnthropicScript {
  int status { 200 };
  // For a failure status: the body, sent as application/json.
  std::string error_body;
  // Written one by one, each as its own piece of the body.
  std::vector<std::string> pieces;
  std::chrono::milliseconds gap { 0 };
  // The body ends without its last chunk after the pieces.
  bool cut { false };

  static AnthropicScript stream(std::vector<std::string> pieces, bool cut = false);
  static AnthropicScript failure(int status, std::string body);
};

class AnthropicServer {
 public:
  AnthropicServer();
  AnthropicServer(const AnthropicServer&) = delete;
  AnthropicServer& operator=(const AnthropicServer&) = delete;

  // "http://127.0.0.1:<port>": the API base URL for the provider.
  std::string base_url() const;
  // The answer to every following request.
  void set_script(AnthropicScript script);

  std::vector<ServedRequest> requests() const { return m_server.requests(); }

 private:
  struct Shared {
    std::mutex mutex;
    AnthropicScript script;
  };
  std::shared_ptr<Shared> m_shared;
  HttpServer m_server;
};

}  // namespace testing_support
