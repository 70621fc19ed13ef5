#include "models/message/apply_response.h"

#include <string>

#include "xlog/xlog.h"

namespace quorvel_ai_chat::models::message {

void append_message_text(Message& message, const xstd::SharedString& text) {
  if (!message.content) {
    message.content = ai::Content(text);
    return;
  }
  if (const auto* t = message.content->text()) {
    message.content = ai::Content(xstd::SharedString(std::string(t->view()) + std::string(text.view())));
    return;
  }
  auto& parts = std::get<std::vector<ai::Part>>(*message.content);
  if (!parts.empty()) {
    if (auto* last = std::get_if<ai::TextPart>(&parts.back())) {
      last->text = xstd::SharedString(std::string(last->text.view()) + std::string(text.view()));
      return;
    }
  }
  parts.push_back(ai::Part::text(text));
}

void apply_response(Message& message, const ai::provider::xresponse::Response& event) {
  if (event.content) {
    if (const auto* t = event.content->text()) {
      append_message_text(message, *t);
    } else {
      for (const auto& part : *event.content->parts()) {
        if (const auto* text = std::get_if<ai::TextPart>(&part)) {
          append_message_text(message, text->text);
        } else if (!message.content) {
          message.content = ai::Content(std::vector<ai::Part> { part });
        } else {
          message.content->push_part(part);
        }
      }
    }
  }
  if (event.provider_message_id) message.provider_message_id = event.provider_message_id;
  if (event.token_count) message.token_count = static_cast<std::int64_t>(*event.token_count);
}

}  // namespace quorvel_ai_chat::models::message
