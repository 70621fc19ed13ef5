#pragma once
// Message: one message of a thread as a value, as read from the messages
// table or made by a send. It has no timestamps.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ai/message_content.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models::message {

enum class MessageRole { User, Assistant };

// "User" or "Assistant", as stored in the role column.
std::string_view message_role_text(MessageRole role);
// Exactly "Assistant" is the assistant; every other text is the user.
MessageRole message_role_from_text(std::string_view text);

// The run-time generation state of a message; never stored.
struct AsyncStatus {
  enum class Kind { Initial, Awaiting, Succeeded, Errored };

  static AsyncStatus initial() { return { Kind::Initial, {} }; }
  static AsyncStatus awaiting() { return { Kind::Awaiting, {} }; }
  static AsyncStatus succeeded() { return { Kind::Succeeded, {} }; }
  static AsyncStatus errored(xstd::SharedString text) { return { Kind::Errored, std::move(text) }; }

  Kind kind { Kind::Initial };
  xstd::SharedString error;  // the text of Errored

  friend bool operator==(const AsyncStatus&, const AsyncStatus&) = default;
};

struct Message {
  std::int64_t id { 0 };
  std::int64_t thread_id { 0 };
  MessageRole role { MessageRole::User };
  std::optional<xstd::SharedString> provider_message_id;
  std::optional<ai::Content> content;
  std::optional<std::int64_t> token_count;
  std::optional<bool> is_pinned;
  AsyncStatus async_status;
};

}  // namespace quorvel_ai_chat::models::message
