/*
 * Converts a role to its stored text and back; the comparison is case-sensitive, so "assistant"
 * reads back as User.
 */
#include "models/message/message.h"

namespace quorvel_ai_chat::models::message {

std::string_view message_role_text(MessageRole role) { return role == MessageRole::Assistant ? "Assistant" : "User"; }

MessageRole message_role_from_text(std::string_view text) {
  return text == "Assistant" ? MessageRole::Assistant : MessageRole::User;
}

}  // namespace quorvel_ai_chat::models::message
