#pragma once
// ResponsesServer: a loopback HTTP server on 127.0.0.1 that answers
// Responses API requests (POST "/v1/responses", as OpenAI and Hugging Face
// serve them) with a server-sent-event stream written piece by piece, or
// with a failure status and an error body. A stream either finishes or is
// cut short in the middle of the body.
//
//   ResponsesServer server;
//   server.set_script(ResponsesScript::stream({
//       responses_event("response.created", R"({"response":{...}})"),
//       responses_event("response.output_text.delta", R"({"item_id":"m","delta":"Hi",...})") }));
//   provider.set_api_url(server.base_url());
//   ...  // the client streams the events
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

// One event as the Responses API frames it: "event: <type>", then "data: "
// and the event object (the members of `fields`, an object's text, with
// "type" put first), then a blank line.
std::string responses_event(std::string_view type, std::string_view fields = "{}");

struct ResponsesScript {
  enum class End : std::uint8_t {
    Finish,  // the body ends normally after the pieces
    Abort,   // the connection closes with the body cut short after the pieces
  };

  int status { 200 };
  // For a failure status: the body, sent as application/json.
  std::string error_body;
  // Written one by one, each as its own piece of the body.
  std::vector<std::string> pieces;
  std::chrono::milliseconds gap { 0 };
  End end { End::Finish };

  static ResponsesScript stream(std::vector<std::string> pieces, End end = End::Finish);
  static ResponsesScript failure(int status, std::string body);
};

class ResponsesServer {
 public:
  ResponsesServer();
  ~ResponsesServer();
  ResponsesServer(const ResponsesServer&) = delete;
  ResponsesServer& operator=(const ResponsesServer&) = delete;

  // "http://127.0.0.1:<port>": the API base URL for a provider.
  std::string base_url() const;
  // The answer to every following request.
  void set_script(ResponsesScript script);

  std::vector<ServedRequest> requests() const { return m_server.requests(); }

 private:
  struct Shared {
    std::mutex mutex;
    ResponsesScript script;
  };
  std::shared_ptr<Shared> m_shared;
  HttpServer m_server;
};

}  // namespace testing_support
