/*
 * Builds server-sent events and answers each POST to /v1/messages from the script set last.
 * set_script and the route's handler meet in the mutex-guarded Shared, so a test can change the
 * script between requests.
 */
#include "testing/anthropic_server.h"

namespace testing_support {

std::string anthropic_event(std::string_view name, std::string_view data) {
  std::string out = "event: ";
  out += name;
  out += "\ndata: ";
  out += data;
  out += "\n\n";
  return out;
}

AnthropicScript AnthropicScript::stream(std::vector<std::string> pieces, bool cut) {
  AnthropicScript script;
  script.pieces = std::move(pieces);
  script.cut = cut;
  return script;
}

AnthropicScript AnthropicScript::failure(int status, std::string body) {
  AnthropicScript script;
  script.status = status;
  script.error_body = std::move(body);
  return script;
}

AnthropicServer::AnthropicServer() : m_shared(std::make_shared<Shared>()) {
  // The handler holds its own reference to Shared, not `this`, so the script lives as long as the
  // handler does.
  m_server.route("POST", "/v1/messages", [shared = m_shared](const ServedRequest&) -> Reply {
    AnthropicScript script;
    {
      // The script is copied under the lock, so a later set_script cannot change a reply being
      // built.
      std::lock_guard lock(shared->mutex);
      script = shared->script;
    }
    // Outside 200 to 299 the error body is sent and the pieces are ignored.
    if (script.status < 200 || script.status >= 300) return Reply::json(script.error_body, script.status);
    return Reply::chunks(script.pieces, script.gap, script.cut)
        .with_header("request-id", "req_loopback")
        .with_header("anthropic-organization-id", "org-loopback");
  });
}

std::string AnthropicServer::base_url() const {
  return m_server.url("");
}

void AnthropicServer::set_script(AnthropicScript script) {
  std::lock_guard lock(m_shared->mutex);
  m_shared->script = std::move(script);
}

}  // namespace testing_support
