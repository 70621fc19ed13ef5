/*
 * Plays a chat-completions provider from a script. Helper functions build the event lines, and one
 * handler answers with either an error body or a stream that writes the pieces and then ends as
 * the script says. set_script and the handler share the script through the mutex-guarded Shared,
 * so a new script holds for the requests that read it afterwards.
 */
#include "testing/chat_completions_server.h"

#include <cstdio>

namespace testing_support {

std::string json_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Unsigned, so that bytes from 0x80 up, which are negative where char is signed, are not taken
    // for control characters; UTF-8 text passes through unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string chat_chunk_line(std::string_view content, std::string_view model) {
  return "data: {\"id\":\"chatcmpl-loop\",\"object\":\"chat.completion.chunk\",\"created\":1700000000,\"model\":" +
         json_quoted(model) + ",\"choices\":[{\"index\":0,\"delta\":{\"content\":" + json_quoted(content) +
         "},\"finish_reason\":null}]}\n\n";
}

std::string chat_usage_line(std::uint32_t prompt_tokens, std::uint32_t completion_tokens) {
  return "data: {\"id\":\"chatcmpl-loop\",\"object\":\"chat.completion.chunk\",\"created\":1700000000,\"model\":\"grok-4\","
         "\"choices\":[],\"usage\":{\"prompt_tokens\":" +
         std::to_string(prompt_tokens) + ",\"completion_tokens\":" + std::to_string(completion_tokens) +
         ",\"total_tokens\":" + std::to_string(prompt_tokens + completion_tokens) + "}}\n\n";
}

ChatCompletionsScript ChatCompletionsScript::stream(std::vector<std::string> pieces, End end) {
  ChatCompletionsScript script;
  script.pieces = std::move(pieces);
  script.end = end;
  return script;
}

ChatCompletionsScript ChatCompletionsScript::failure(int status, std::string body) {
  ChatCompletionsScript script;
  script.status = status;
  script.error_body = std::move(body);
  return script;
}

ChatCompletionsServer::ChatCompletionsServer() : m_shared(std::make_shared<Shared>()) {
  auto handler = [shared = m_shared](const ServedRequest&) -> Reply {
    ChatCompletionsScript script;
    {
      std::lock_guard lock(shared->mutex);
      script = shared->script;
    }
    if (script.status < 200 || script.status >= 300) return Reply::json(script.error_body, script.status);
    // The script is captured by value, because the handler's local copy is gone once the reply has
    // been returned.
    return Reply::streamed([script](ReplyStream& out) {
      for (const std::string& piece : script.pieces) {
        // A failed write ends the stream at once, whatever ending the script asks for.
        if (!out.write(piece)) return;
        if (script.gap.count() > 0 && !out.pause(script.gap)) return;
      }
      switch (script.end) {
        case ChatCompletionsScript::End::Finish: return;
        case ChatCompletionsScript::End::Abort: out.abort(); return;
        case ChatCompletionsScript::End::Stall:
          // Silent until the server stops (the client's own timeout ends it first).
          while (out.pause(std::chrono::milliseconds(50))) {
          }
          return;
        case ChatCompletionsScript::End::KeepAlive: out.wait_for_client_gone(std::chrono::seconds(20), ":\n"); return;
      }
    });
  };
  // Both routes get a copy of the handler, and both copies point at the one Shared, so a single
  // set_script governs the two paths.
  m_server.route("POST", "/v1/chat/completions", handler);
  m_server.route("POST", "/api/v1/chat/completions", handler);
}

ChatCompletionsServer::~ChatCompletionsServer() = default;

std::string ChatCompletionsServer::base_url() const {
  // Takes the root URL and drops its closing slash, so a client can append a path such as
  // "/v1/chat/completions" without doubling it.
  std::string url = m_server.url("/");
  url.pop_back();
  return url;
}

void ChatCompletionsServer::set_script(ChatCompletionsScript script) {
  std::lock_guard lock(m_shared->mutex);
  m_shared->script = std::move(script);
}

}  // namespace testing_support
