#pragma once
// The value a database writer stores in "messages"."content": the content's
// JSON form, or NULL when there is no content or the content holds a part
// that cannot be stored (the write itself goes ahead).

#include <optional>
#include <string>

#include "ai/message_content.h"

namespace quorvel_ai_chat::db::message {

std::optional<std::string> content_column(const std::optional<ai::Content>& content);

}  // namespace quorvel_ai_chat::db::message
