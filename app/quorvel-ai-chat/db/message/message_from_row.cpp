#include "db/message/message_from_row.h"

#include "app/xhelper/row/row.h"
#include "db/message/iden.h"

namespace quorvel_ai_chat::db::message {

namespace row = app::xhelper::row;
using models::message::Message;

Message message_from_row(const xdb::sqlite::Row& r) {
  Message message;
  message.id = row::get_i64(r, MessageIden::Id);
  message.thread_id = row::get_i64(r, MessageIden::ThreadId);
  message.role = models::message::message_role_from_text(row::get_string(r, MessageIden::Role));
  message.is_pinned = row::get_bool_ok(r, MessageIden::IsPinned);
  message.provider_message_id =
      row::option_string_into_shared_string(row::get_string_ok(r, MessageIden::ProviderMessageId));
  message.token_count = row::get_i64_ok(r, MessageIden::TokenCount);
  // A NULL column reads as the empty text; a value that is not text reads as no content.
  message.content = row::option_string_into_shared_string(row::get_string_ok(r, MessageIden::Content));
  message.async_status = models::message::AsyncStatus::initial();
  return message;
}

std::vector<Message> collect_messages_from_rows(std::vector<xdb::sqlite::Row> rows) {
  std::vector<Message> messages;
  messages.reserve(rows.size());
  for (auto& r : rows) {
    messages.push_back(message_from_row(r));
    r = xdb::sqlite::Row({}, {});
  }
  return messages;
}

}  // namespace quorvel_ai_chat::db::message
