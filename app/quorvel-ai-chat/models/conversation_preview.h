#pragma once
// ConversationPreview: the sidebar's view of one conversation, read from a
// row of "conversations". A NULL flag reads as absent; only a present true
// counts as set.

#include <cstdint>
#include <optional>

#include "xstd/shared_string.h"

namespace quorvel_ai_chat::models {

struct ConversationPreview {
  std::optional<xstd::SharedString> name;
  std::optional<xstd::SharedString> provider_id;
  std::int64_t id { 0 };
  // The sidebar search's score; 0 as read from the database.
  std::int64_t score { 0 };
  std::optional<bool> is_temporary;
  std::optional<bool> is_web_search_enabled;
  std::optional<bool> is_pinned;
};

}  // namespace quorvel_ai_chat::models
