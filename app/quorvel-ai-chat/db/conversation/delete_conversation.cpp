#include "db/conversation/delete_conversation.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/xhelper/row/row.h"
#include "db/conversation/iden.h"
#include "db/message/message_from_row.h"
#include "db/message/read_messages.h"
#include "db/thread/iden.h"
#include "xdb/query/statement.h"
#include "xfile/atomic_file.h"
#include "xjson/codec.h"
#include "xjson/record.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::conversation {

// The note of removals still to do after a commit.
struct PendingRemoval {
  std::vector<std::int64_t> conversation_ids;
  std::vector<std::string> files;
};
XJSON_DECLARE_RECORD(PendingRemoval);
XJSON_RECORD(PendingRemoval, "PendingRemoval", XJSON_FIELD(conversation_ids), XJSON_FIELD(files))

using namespace xdb::query;
namespace row = app::xhelper::row;
namespace fs = std::filesystem;

namespace {

void collect_stored_files(const models::message::Message& message, const fs::path& files_dir, std::vector<fs::path>& files) {
  if (!message.content || message.content->is_text()) return;
  for (const auto& part : std::get<std::vector<ai::Part>>(*message.content)) {
    const auto* file = std::get_if<ai::FilePart>(&part);
    if (!file) continue;
    const fs::path path = fs::path(file->file.path.view()).lexically_normal();
    // "files/../x" names a file outside the folder: kept.
    auto rest = message::path_inside(path, files_dir.lexically_normal());
    if (rest && !rest->empty() && *rest->begin() != "..") files.push_back(path);
  }
}

// Where the file's folder really is, inside the files folder: a link on the
// way that leads out of it gives none.
bool resolves_inside(const fs::path& file, const fs::path& files_dir) {
  std::error_code error;
  const fs::path root = fs::weakly_canonical(files_dir, error);
  if (error) return false;
  const fs::path folder = fs::weakly_canonical(file.parent_path(), error);
  if (error) return false;
  auto rest = message::path_inside(folder, root);
  return rest && (rest->empty() || *rest->begin() != "..");
}

// Named by the first conversation, which no other deletion can hold now.
fs::path new_note_path(const fs::path& files_dir, std::int64_t first_id) {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  return pending_removals_dir(files_dir) / fmt::format("{}-{}.json", first_id, now);
}

xstd::Result<void> write_note(const fs::path& path, const PendingRemoval& note) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return xstd::Error(fmt::format("failed to create {}: {}", path.parent_path().string(), error.message()));
  return xfile::atomic_file::write_file(path, xjson::to_json(note));
}

void remove_note(const fs::path& note) {
  std::error_code error;
  fs::remove(note, error);
  if (error) XLOG_ERROR(kDeleteConversationTarget, "failed to remove a removal note, path={}, error={}", note.string(), error.message());
}

}  // namespace

fs::path pending_removals_dir(const fs::path& files_dir) { return files_dir / ".pending-removals"; }

xstd::Result<DeletedConversations> delete_conversations_on(xdb::sqlite::Connection& conn, const fs::path& files_dir,
                                                           std::vector<std::int64_t> conversation_ids, fs::path* note) {
  DeletedConversations deleted;
  if (conversation_ids.empty()) return deleted;
  auto tx = TRY(conn.begin());
  std::vector<xdb::sqlite::Value> ids(conversation_ids.begin(), conversation_ids.end());
  auto conversation_rows = TRY(conn.fetch_all(Query::select()
                                                  .columns({ConversationIden::Id})
                                                  .from(ConversationIden::Table)
                                                  .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).is_in(ids))
                                                  .build()));
  if (conversation_rows.empty()) return deleted;
  auto thread_rows = TRY(conn.fetch_all(
      Query::select()
          .columns({thread::ThreadIden::Id})
          .from(thread::ThreadIden::Table)
          .and_where(Expr::col(thread::ThreadIden::Table, thread::ThreadIden::ConversationId).is_in(ids))
          .build()));
  for (const auto& r : thread_rows) deleted.thread_ids.push_back(row::get_i64(r, to_string(thread::ThreadIden::Id)));
  if (!deleted.thread_ids.empty()) {
    for (const auto& m : TRY(message::read_messages_by_thread_ids(conn, deleted.thread_ids))) {
      collect_stored_files(m, files_dir, deleted.files);
    }
  }
  TRY(conn.execute(Query::delete_()
                       .from_table(ConversationIden::Table)
                       .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).is_in(std::move(ids)))
                       .build()));
  if (!deleted.files.empty() && note) {
    PendingRemoval pending {std::move(conversation_ids), {}};
    for (const auto& f : deleted.files) pending.files.push_back(f.string());
    *note = new_note_path(files_dir, pending.conversation_ids.front());
    // Written before the commit: after it, the rows that named the files are gone.
    TRY(write_note(*note, pending));
  }
  auto committed = tx.commit();
  if (committed.is_error()) {
    if (note && !note->empty()) remove_note(*note);
    return std::move(committed).error();
  }
  deleted.conversations = conversation_rows.size();
  return deleted;
}

void remove_stored_files(const fs::path& files_dir, const std::vector<fs::path>& files) {
  for (const auto& file : files) {
    if (!resolves_inside(file, files_dir)) {
      XLOG_ERROR(kDeleteConversationTarget, "kept a stored file whose folder lies outside the files folder, path={}",
                 file.string());
      continue;
    }
    std::error_code error;
    fs::remove(file, error);
    if (error) XLOG_ERROR(kDeleteConversationTarget, "failed to remove a stored file, path={}, error={}", file.string(), error.message());
  }
}

xstd::Result<DeletedConversations> delete_conversations_and_files(xdb::sqlite::Connection& conn, const fs::path& files_dir,
                                                                  std::vector<std::int64_t> conversation_ids) {
  fs::path note;
  auto deleted = TRY(delete_conversations_on(conn, files_dir, std::move(conversation_ids), &note));
  remove_stored_files(files_dir, deleted.files);
  if (!note.empty()) remove_note(note);
  return deleted;
}

scheduler::Task<xstd::Result<DeletedConversations>> delete_conversation(xdb::sqlite::Pool pool, fs::path files_dir,
                                                                        std::int64_t conversation_id) {
  // A named local: g++ 12 destroys a capturing temporary inside co_await twice.
  auto work = [files_dir = std::move(files_dir), conversation_id](xdb::sqlite::Connection& conn) {
    XLOG_DEBUG(kDeleteConversationTarget, "delete_conversation, conversation_id={}", conversation_id);
    return delete_conversations_and_files(conn, files_dir, {conversation_id});
  };
  co_return co_await pool.run(std::move(work));
}

xstd::Result<std::size_t> finish_pending_file_removals(xdb::sqlite::Connection& conn, const fs::path& files_dir) {
  std::error_code error;
  const fs::path dir = pending_removals_dir(files_dir);
  if (!fs::is_directory(dir, error)) return std::size_t {0};
  std::vector<fs::path> notes;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    if (entry.is_regular_file(error) && entry.path().extension() == ".json") notes.push_back(entry.path());
  }
  std::size_t finished = 0;
  for (const auto& path : notes) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto note = xjson::from_str<PendingRemoval>(text.str());
    if (note.is_error()) {
      // A note cut short was never completed: its commit did not happen.
      XLOG_ERROR(kDeleteConversationTarget, "dropped an unreadable removal note, path={}", path.string());
      remove_note(path);
      continue;
    }
    std::vector<xdb::sqlite::Value> ids(note->conversation_ids.begin(), note->conversation_ids.end());
    auto still = TRY(conn.fetch_all(Query::select()
                                        .columns({ConversationIden::Id})
                                        .from(ConversationIden::Table)
                                        .and_where(Expr::col(ConversationIden::Table, ConversationIden::Id).is_in(std::move(ids)))
                                        .build()));
    if (still.empty()) {
      std::vector<fs::path> files(note->files.begin(), note->files.end());
      remove_stored_files(files_dir, files);
    }
    remove_note(path);
    ++finished;
  }
  XLOG_DEBUG(kDeleteConversationTarget, "finish_pending_file_removals, notes.len={}", finished);
  return finished;
}

}  // namespace quorvel_ai_chat::db::conversation
