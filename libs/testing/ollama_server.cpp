/*
 * Answers chat requests from a script that a test can replace at any time. The builders make JSON
 * records, the script factories wrap them as a stream, a single record or a failure, and the route
 * plays whichever script is set when a request is handled. Script and lock live in a shared block
 * that the handler and the server object both hold.
 */
#include "testing/ollama_server.h"

#include <utility>

#include "testing/chat_completions_server.h"

namespace testing_support {

std::string ollama_chat_line(std::string_view content, std::string_view thinking, std::string_view model) {
  std::string out = "{\"model\":" + json_quoted(model) +
                    ",\"created_at\":\"2025-06-01T10:00:00.000000Z\",\"message\":{\"role\":\"assistant\",\"content\":" +
                    json_quoted(content);
  // An empty `thinking` leaves the key out altogether rather than sending an empty string.
  if (!thinking.empty()) out += ",\"thinking\":" + json_quoted(thinking);
  out += "},\"done\":false}\n";
  return out;
}

std::string ollama_done_line(std::uint64_t prompt_eval_count, std::uint64_t eval_count, std::string_view done_reason,
                             std::string_view model) {
  return "{\"model\":" + json_quoted(model) +
         ",\"created_at\":\"2025-06-01T10:00:01.000000Z\",\"message\":{\"role\":\"assistant\",\"content\":\"\"},"
         "\"done_reason\":" +
         json_quoted(done_reason) + ",\"done\":true,\"total_duration\":4883583458,\"load_duration\":1334875,"
         "\"prompt_eval_count\":" +
         std::to_string(prompt_eval_count) + ",\"prompt_eval_duration\":342546000,\"eval_count\":" +
         std::to_string(eval_count) + ",\"eval_duration\":4535599000}\n";
}

OllamaScript OllamaScript::stream(std::vector<std::string> pieces, End end) {
  OllamaScript script;
  // Nothing is added to the pieces: a stream that should report completion needs ollama_done_line
  // as its last one.
  script.pieces = std::move(pieces);
  script.end = end;
  return script;
}

OllamaScript OllamaScript::whole(std::string record) {
  OllamaScript script;
  script.pieces = { std::move(record) };
  script.content_type = "application/json";
  return script;
}

OllamaScript OllamaScript::failure(int status, std::string body) {
  OllamaScript script;
  // The body is sent just for a status outside 200 to 299; with 200 the handler would play the
  // empty piece list instead.
  script.status = status;
  script.error_body = std::move(body);
  return script;
}

OllamaServer::OllamaServer() : m_shared(std::make_shared<Shared>()) {
  m_server.route("POST", "/api/chat", [shared = m_shared](const ServedRequest&) {
    OllamaScript script;
    {
      std::lock_guard lock(shared->mutex);
      // Copied under the lock, so the moves below empty this copy and the next request finds the
      // script intact. A later set_script leaves an answer already under way unchanged.
      script = shared->script;
    }
    if (script.status < 200 || script.status > 299) return Reply::text(script.error_body, script.status);
    return Reply::chunks(std::move(script.pieces), script.gap, script.end == OllamaScript::End::Abort,
                         std::move(script.content_type));
  });
}

OllamaServer::~OllamaServer() = default;

std::string OllamaServer::base_url() const {
  std::string url = m_server.url("/");
  // Drops the slash passed in above, so that a path such as "/api/chat" can be appended without
  // doubling it.
  url.pop_back();
  return url;
}

void OllamaServer::set_script(OllamaScript script) {
  std::lock_guard lock(m_shared->mutex);
  m_shared->script = std::move(script);
}

}  // namespace testing_support
