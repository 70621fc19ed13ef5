/*
 * Turns one database row into a preview by reading each column under its name from
 * ConversationIden. The row must therefore come from a statement that selects these six columns,
 * as the one in read_conversation_previews does.
 */
#include "db/conversation/conversation_preview_from_row.h"

#include <algorithm>

#include "app/xhelper/row/row.h"
#include "db/conversation/iden.h"

namespace quorvel_ai_chat::db::conversation {

namespace row = app::xhelper::row;

models::ConversationPreview conversation_preview_from_row(const xdb::sqlite::Row& r) {
  models::ConversationPreview preview;
  preview.id = row::get_i64(r, ConversationIden::Id);
  auto name = row::try_get_option_string(r, ConversationIden::Name);
  // Line feeds are dropped, not replaced by a space: "a\nb" becomes "ab". An absent name stays
  // absent and does not become empty text.
  if (name) name->erase(std::remove(name->begin(), name->end(), '\n'), name->end());
  preview.name = row::option_string_into_shared_string(std::move(name));
  preview.provider_id = row::option_string_into_shared_string(row::try_get_option_string(r, ConversationIden::ProviderId));
  preview.is_pinned = row::try_get_option_bool(r, ConversationIden::IsPinned);
  preview.is_temporary = row::try_get_option_bool(r, ConversationIden::IsTemporary);
  preview.is_web_search_enabled = row::try_get_option_bool(r, ConversationIden::IsWebSearchEnabled);
  return preview;
}

}  // namespace quorvel_ai_chat::db::conversation
