/*
 * Merges streamed reply events into a message whose content is absent, a single text or a list of
 * parts. Text goes through one append routine that handles all three states, and a final settling
 * step trims the text once the stream has ended. The same GrowingText has to accompany the message
 * through all of these calls.
 */
#include "models/message/apply_response.h"

namespace quorvel_ai_chat::models::message {

void append_message_text(Message& message, const xstd::SharedString& text, xstd::GrowingText& growth) {
  if (!message.content) {
    message.content = ai::Content(growth.append(xstd::SharedString(), text.view()));
    return;
  }
  if (auto* t = std::get_if<xstd::SharedString>(&*message.content)) {
    *t = growth.append(*t, text.view());
    return;
  }
  // Content that is not a single text is a list of parts, so this get cannot fail.
  auto& parts = std::get<std::vector<ai::Part>>(*message.content);
  if (!parts.empty()) {
    if (auto* last = std::get_if<ai::TextPart>(&parts.back())) {
      last->text = growth.append(last->text, text.view());
      return;
    }
  }
  // Text after another kind of part starts a new text part, which keeps the order: [text "a",
  // image] plus "b" gives [text "a", image, text "b"].
  parts.push_back(ai::Part::text(growth.append(xstd::SharedString(), text.view())));
}

void apply_response(Message& message, const ai::provider::xresponse::Response& event, xstd::GrowingText& growth) {
  if (event.content) {
    if (const auto* t = event.content->text()) {
      append_message_text(message, *t, growth);
    } else {
      for (const auto& part : *event.content->parts()) {
        if (const auto* text = std::get_if<ai::TextPart>(&part)) {
          append_message_text(message, text->text, growth);
        } else if (!message.content) {
          // There is no content to push onto yet, so the first part starts the list.
          message.content = ai::Content(std::vector<ai::Part> { part });
        } else {
          message.content->push_part(part);
        }
      }
    }
  }
  // An event without an id or count leaves the value from an earlier event in place.
  if (event.provider_message_id) message.provider_message_id = event.provider_message_id;
  if (event.token_count) message.token_count = static_cast<std::int64_t>(*event.token_count);
}

void settle_message_text(Message& message, xstd::GrowingText& growth) {
  if (!message.content) return;
  if (auto* t = std::get_if<xstd::SharedString>(&*message.content)) {
    *t = growth.shrink_to_fit(*t);
    return;
  }
  auto& parts = std::get<std::vector<ai::Part>>(*message.content);
  // Visits every text part, since a list can hold several with other parts between them.
  for (auto& part : parts) {
    if (auto* text = std::get_if<ai::TextPart>(&part)) text->text = growth.shrink_to_fit(text->text);
  }
}

}  // namespace quorvel_ai_chat::models::message
