#include "db/message/message_from_row.h"

#include "app/app_folders.h"
#include "app/xhelper/row/row.h"
#include "db/message/iden.h"
#include "xdirs/xdirs.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::db::message {

namespace row = app::xhelper::row;
using models::message::Message;

namespace {

std::optional<ai::Content> read_content(const xdb::sqlite::Row& r) {
  // NOTE: a NULL column is a message without content (what the writers store
  // for none: a reply that failed or was stopped before its first word). Read
  // as an empty text, it would come back as content and be sent to the model
  // as an empty turn after a restart, where before it was left out.
  auto column = r.try_get_str(iden_text(MessageIden::Content));
  if (column.is_error() || !column.value()) return std::nullopt;
  // Read in place: a long thread reads many of these, and each is parsed once.
  std::optional<std::string_view> text = *column.value();
  auto content = ai::deserialize_message_content(*text);
  if (content.is_error()) return ai::Content(xstd::SharedString(std::string(*text)));
  auto value = std::move(content).value();
  if (!value.is_text()) {
    // Files stored by earlier versions, whose data folders start-up moved here.
    const auto data = app::data_dir();
    for (std::string_view old_name : { app::kHyphenatedDataFolder, app::kTitledDataFolder })
      rebase_file_paths(value, xdirs::data_dir(old_name), data);
  }
  return value;
}

}  // namespace

std::optional<std::filesystem::path> path_inside(const std::filesystem::path& path, const std::filesystem::path& dir) {
  auto p = path.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++p) {
    if (p == path.end() || *p != *d) return std::nullopt;
  }
  std::filesystem::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  return rest;
}

void rebase_file_paths(ai::Content& content, const std::filesystem::path& old_dir, const std::filesystem::path& new_dir) {
  if (old_dir == new_dir || content.is_text()) return;
  for (auto& part : std::get<std::vector<ai::Part>>(content)) {
    auto* file = std::get_if<ai::FilePart>(&part);
    if (!file) continue;
    auto rest = path_inside(std::filesystem::path(file->file.path.view()), old_dir);
    if (!rest) continue;
    file->file.path = xstd::SharedString(xstd::string_utf::to_valid_utf8((new_dir / *rest).native()));
  }
}

Message message_from_row(const xdb::sqlite::Row& r) {
  Message message;
  message.id = row::get_i64(r, MessageIden::Id);
  message.thread_id = row::get_i64(r, MessageIden::ThreadId);
  message.role = models::message::message_role_from_text(row::get_string(r, MessageIden::Role));
  message.is_pinned = row::get_bool_ok(r, MessageIden::IsPinned);
  message.provider_message_id =
      row::option_string_into_shared_string(row::get_string_ok(r, MessageIden::ProviderMessageId));
  message.token_count = row::get_i64_ok(r, MessageIden::TokenCount);
  // A NULL column or a value that is not text reads as no content.
  message.content = read_content(r);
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
