#include "testing/responses_server.h"

#include <utility>

namespace testing_support {

std::string responses_event(std::string_view type, std::string_view fields) {
  std::string out = "event: ";
  out += type;
  out += "\ndata: {\"type\":\"";
  out += type;
  out += '"';
  // The members of `fields` follow the tag: "{}" adds none.
  std::string_view rest = fields.substr(fields.find('{') + 1);
  std::size_t first = rest.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && rest[first] != '}') out += ',';
  out += rest;
  out += "\n\n";
  return out;
}

ResponsesScript ResponsesScript::stream(std::vector<std::string> pieces, End end) {
  ResponsesScript script;
  script.pieces = std::move(pieces);
  script.end = end;
  return script;
}

ResponsesScript ResponsesScript::failure(int status, std::string body) {
  ResponsesScript script;
  script.status = status;
  script.error_body = std::move(body);
  return script;
}

ResponsesServer::ResponsesServer() : m_shared(std::make_shared<Shared>()) {
  m_server.route("POST", "/v1/responses", [shared = m_shared](const ServedRequest&) {
    ResponsesScript script;
    {
      std::lock_guard lock(shared->mutex);
      script = shared->script;
    }
    if (script.status < 200 || script.status > 299) return Reply::json(script.error_body, script.status);
    return Reply::chunks(std::move(script.pieces), script.gap, script.end == ResponsesScript::End::Abort);
  });
}

ResponsesServer::~ResponsesServer() = default;

std::string ResponsesServer::base_url() const {
  std::string url = m_server.url("/");
  url.pop_back();
  return url;
}

void ResponsesServer::set_script(ResponsesScript script) {
  std::lock_guard lock(m_shared->mutex);
  m_shared->script = std::move(script);
}

}  // namespace testing_support
