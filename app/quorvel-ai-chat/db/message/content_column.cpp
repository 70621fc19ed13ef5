/*
 * Gives absent content and a serialization error the same nullopt, so a caller cannot tell the two
 * apart.
 */
#include "db/message/content_column.h"

namespace quorvel_ai_chat::db::message {

std::optional<std::string> content_column(const std::optional<ai::Content>& content) {
  if (!content) return std::nullopt;
  auto json = ai::serialize_message_content(*content);
  if (json.is_error()) return std::nullopt;
  return std::move(json).value();
}

}  // namespace quorvel_ai_chat::db::message
