#include "db/message/message_from_row.h"

#include "app/app_folders.h"
#include "app/xhelper/row/row.h"
#include "db/message/iden.h"
#include "xdirs/xdirs.h"
#include "xjson/tokenizer.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::db::message {

namespace row = app::xhelper::row;
using models::message::Message;

namespace {

// A stored text (a JSON string, the form of most contents) decoded straight
// into its shared text, without a tree; none for any other form.
std::optional<ai::Content> read_text_content(std::string_view json, std::string& scratch) {
  xjson::Tokenizer t(json);
  t.skip_blanks();
  if (t.peek() != '"') return std::nullopt;
  std::string_view text;
  if (!t.string_view(text, scratch)) return std::nullopt;
  t.skip_blanks();
  if (!t.at_end()) return std::nullopt;
  return ai::Content(xstd::SharedString(xstd::ArcStr(text)));
}

std::optional<ai::Content> read_content(const xdb::sqlite::Row& r, const row::Column& column, std::string& scratch) {
  // NOTE: a NULL column is a message without content (what the writers store
  // for none: a reply that failed or was stopped before its first word). Read
  // as an empty text, it would come back as content and be sent to the model
  // as an empty turn after a restart, where before it was left out.
  auto read = r.try_get_str_at(column.index, column.name);
  if (read.is_error() || !read.value()) return std::nullopt;
  // Read in place: a long thread reads many of these, and each is parsed once.
  std::string_view text = *read.value();
  if (auto plain = read_text_content(text, scratch)) return plain;
  auto content = ai::deserialize_message_content(text);
  if (content.is_error()) return ai::Content(xstd::SharedString(std::string(text)));
  auto value = std::move(content).value();
  if (!value.is_text()) {
    // Files stored by earlier versions, whose data folders start-up moved here.
    const auto data = app::data_dir();
    for (std::string_view old_name : { app::kHyphenatedDataFolder, app::kTitledDataFolder })
      rebase_file_paths(value, xdirs::data_dir(old_name), data);
  }
  return value;
}

// The columns of the message rows of one query, found in its first row.
struct MessageColumns {
  explicit MessageColumns(const xdb::sqlite::Row& r)
      : id(row::column(r, MessageIden::Id)),
        thread_id(row::column(r, MessageIden::ThreadId)),
        role(row::column(r, MessageIden::Role)),
        content(row::column(r, MessageIden::Content)),
        is_pinned(row::column(r, MessageIden::IsPinned)),
        provider_message_id(row::column(r, MessageIden::ProviderMessageId)),
        token_count(row::column(r, MessageIden::TokenCount)) {}

  row::Column id, thread_id, role, content, is_pinned, provider_message_id, token_count;
};

// `scratch` holds decoded text between reads; a long read reuses one.
void read_message(const xdb::sqlite::Row& r, const MessageColumns& c, std::string& scratch, Message& message) {
  message.id = row::get_i64(r, c.id);
  message.thread_id = row::get_i64(r, c.thread_id);
  message.role = models::message::message_role_from_text(row::get_str(r, c.role));
  message.is_pinned = row::get_bool_ok(r, c.is_pinned);
  if (auto id = row::get_str_ok(r, c.provider_message_id)) {
    // NOTE: a NULL id reads as an empty text, which needs no allocation.
    message.provider_message_id = id->empty() ? xstd::SharedString() : xstd::SharedString(xstd::ArcStr(*id));
  }
  message.token_count = row::get_i64_ok(r, c.token_count);
  // A NULL column or a value that is not text reads as no content.
  message.content = read_content(r, c.content, scratch);
  message.async_status = models::message::AsyncStatus::initial();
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
  std::string scratch;
  Message message;
  read_message(r, MessageColumns(r), scratch, message);
  return message;
}

xstd::Result<std::vector<Message>> read_message_rows(xdb::sqlite::Connection& conn, const xdb::sqlite::Statement& statement) {
  std::vector<Message> messages;
  std::string scratch;
  std::optional<MessageColumns> columns;
  TRY(conn.for_each_row(statement, [&](const xdb::sqlite::Row& r) {
    if (!columns) columns.emplace(r);
    read_message(r, *columns, scratch, messages.emplace_back());
  }));
  return messages;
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
