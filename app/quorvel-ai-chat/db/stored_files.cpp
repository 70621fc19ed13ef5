/*
 * Deletes conversations, threads or messages together with the stored files their messages name.
 * Within one transaction the files are listed and the rows deleted, and a JSON note of the files
 * is written just before the commit; the files and then the note are removed after it. If the
 * program stops in between, the note remains, and finish_pending_file_removals later compares it
 * with the database. Files are removed only once none of the noted rows is stored, so a rolled
 * back deletion keeps its files.
 */
#include "db/stored_files.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "app/xhelper/row/row.h"
#include "db/conversation/iden.h"
#include "db/message/iden.h"
#include "db/message/message_from_row.h"
#include "db/message/read_messages.h"
#include "db/thread/iden.h"
#include "xdb/query/statement.h"
#include "xfile/atomic_file.h"
#include "xjson/codec.h"
#include "xjson/record.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::stored_files {

// The note of removals still to do after a commit. Notes of conversation
// deletions came first and hold only those ids.
struct PendingRemoval {
  // Not optional: a note for threads or messages holds an empty list here.
  std::vector<std::int64_t> conversation_ids;
  // Set only in a note for threads, as message_ids is only in one for messages; a conversation
  // note leaves both absent.
  std::optional<std::vector<std::int64_t>> thread_ids;
  std::optional<std::vector<std::int64_t>> message_ids;
  std::vector<std::string> files;
};
XJSON_DECLARE_RECORD(PendingRemoval);
XJSON_RECORD(PendingRemoval, "PendingRemoval", XJSON_FIELD(conversation_ids), XJSON_FIELD(thread_ids),
             XJSON_FIELD(message_ids), XJSON_FIELD(files))

using namespace xdb::query;
using conversation::ConversationIden;
using message::MessageIden;
using thread::ThreadIden;
namespace row = app::xhelper::row;
namespace fs = std::filesystem;

namespace {

// Appends the file parts whose path lies in the files folder; attachments elsewhere are left
// alone. Absent content and plain text have no parts. A file named by two doomed messages is
// listed twice, which does no harm, as removing a missing file is not an error.
void collect_stored_files(const models::message::Message& message, const fs::path& files_dir, std::vector<fs::path>& files) {
  if (!message.content || message.content->is_text()) return;
  for (const auto& part : *message.content->parts()) {
    const auto* file = std::get_if<ai::FilePart>(&part);
    if (!file) continue;
    const fs::path path = fs::path(file->file.path.view()).lexically_normal();
    // "files/../x" names a file outside the folder: kept.
    auto rest = message::path_inside(path, files_dir.lexically_normal());
    // An empty rest is the files folder itself, which must not be listed for removal.
    if (rest && !rest->empty() && *rest->begin() != "..") files.push_back(path);
  }
}

// Where the file's folder really is, inside the files folder: a link on the
// way that leads out of it gives none.
bool resolves_inside(const fs::path& file, const fs::path& files_dir) {
  std::error_code error;
  // weakly_canonical follows links in the part of the path that exists and accepts a missing tail.
  // Any error counts as outside, so the file is kept.
  const fs::path root = fs::weakly_canonical(files_dir, error);
  if (error) return false;
  // The parent is resolved and not the file, because fs::remove deletes a link itself and not its
  // target.
  const fs::path folder = fs::weakly_canonical(file.parent_path(), error);
  if (error) return false;
  auto rest = message::path_inside(folder, root);
  // Here an empty rest is fine: the file sits directly in the files folder.
  return rest && (rest->empty() || *rest->begin() != "..");
}

// Only tells notes apart by name: thread 42 gives thread-42-, followed by the clock value. Reading
// a note back uses its contents, not its name.
std::string_view note_prefix(RowTable table) {
  switch (table) {
    case RowTable::Conversations: return "";
    case RowTable::Threads: return "thread-";
    case RowTable::Messages: return "message-";
  }
  return "";
}

// Named by the first row, which no other deletion can hold now.
fs::path new_note_path(const fs::path& files_dir, RowTable table, std::int64_t first_id) {
  // The clock value separates this note from an earlier one with the same first id, such as one
  // left by a deletion that did not commit.
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  return pending_removals_dir(files_dir) / fmt::format("{}{}-{}.json", note_prefix(table), first_id, now);
}

// Creates the notes folder on first use; an existing one is not an error. A failure here makes
// delete_rows_on return before its commit.
xstd::Result<void> write_note(const fs::path& path, const PendingRemoval& note) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return xstd::Error(fmt::format("failed to create {}: {}", path.parent_path().string(), error.message()));
  return xfile::atomic_file::write_file(path, xjson::to_json(note));
}

// A failure is only logged: the note stays and is looked at again by the next
// finish_pending_file_removals.
void remove_note(const fs::path& note) {
  std::error_code error;
  fs::remove(note, error);
  if (error) XLOG_ERROR(kStoredFilesTarget, "failed to remove a removal note, path={}, error={}", note.string(), error.message());
}

std::vector<xdb::sqlite::Value> values_of(const std::vector<std::int64_t>& ids) { return {ids.begin(), ids.end()}; }

// Returns those of the given ids that have a row. An id given twice comes back once, since the
// query selects rows and not list entries.
template <class Iden>
xstd::Result<std::vector<std::int64_t>> stored_ids(xdb::sqlite::Connection& conn, Iden table, Iden id,
                                                   const std::vector<std::int64_t>& ids) {
  std::vector<std::int64_t> out;
  if (ids.empty()) return out;
  auto found = TRY(conn.fetch_all(
      Query::select().columns({id}).from(table).and_where(Expr::col(table, id).is_in(values_of(ids))).build()));
  for (const auto& r : found) out.push_back(row::get_i64(r, to_string(id)));
  return out;
}

xstd::Result<std::vector<std::int64_t>> stored_row_ids(xdb::sqlite::Connection& conn, RowTable table,
                                                       const std::vector<std::int64_t>& ids) {
  switch (table) {
    case RowTable::Conversations: return stored_ids(conn, ConversationIden::Table, ConversationIden::Id, ids);
    case RowTable::Threads: return stored_ids(conn, ThreadIden::Table, ThreadIden::Id, ids);
    case RowTable::Messages: return stored_ids(conn, MessageIden::Table, MessageIden::Id, ids);
  }
  return std::vector<std::int64_t> {};
}

// The messages whose rows go with the selected ones.
xstd::Result<std::vector<models::message::Message>> doomed_messages(xdb::sqlite::Connection& conn, RowTable table,
                                                                    const std::vector<std::int64_t>& ids,
                                                                    std::vector<std::int64_t>& thread_ids) {
  // thread_ids is a second result: the threads that go with the selection. It stays untouched when
  // messages are selected, as their threads remain.
  switch (table) {
    case RowTable::Conversations: {
      auto threads = TRY(conn.fetch_all(Query::select()
                                            .columns({ThreadIden::Id})
                                            .from(ThreadIden::Table)
                                            .and_where(Expr::col(ThreadIden::Table, ThreadIden::ConversationId).is_in(values_of(ids)))
                                            .build()));
      for (const auto& r : threads) thread_ids.push_back(row::get_i64(r, to_string(ThreadIden::Id)));
      // A conversation without threads has no messages either, so the second query is skipped.
      if (thread_ids.empty()) return std::vector<models::message::Message> {};
      return message::read_messages_by_thread_ids(conn, thread_ids);
    }
    case RowTable::Threads:
      thread_ids = ids;
      return message::read_messages_by_thread_ids(conn, thread_ids);
    case RowTable::Messages:
      return message::read_message_rows(
          conn, Query::select()
                    .columns({MessageIden::Id, MessageIden::ThreadId, MessageIden::Role, MessageIden::Content,
                              MessageIden::IsPinned, MessageIden::ProviderMessageId, MessageIden::TokenCount})
                    .from(MessageIden::Table)
                    .and_where(Expr::col(MessageIden::Table, MessageIden::Id).is_in(values_of(ids)))
                    .order_by(MessageIden::Id, Order::Asc)
                    .build());
  }
  return std::vector<models::message::Message> {};
}

template <class Iden>
xstd::Result<void> delete_ids(xdb::sqlite::Connection& conn, Iden table, Iden id, const std::vector<std::int64_t>& ids) {
  TRY(conn.execute(Query::delete_().from_table(table).and_where(Expr::col(table, id).is_in(values_of(ids))).build()));
  return xstd::ok();
}

// Deletes from the selected table alone; the threads and messages below it go through the foreign
// key cascade.
xstd::Result<void> delete_selected(xdb::sqlite::Connection& conn, RowTable table, const std::vector<std::int64_t>& ids) {
  switch (table) {
    case RowTable::Conversations: return delete_ids(conn, ConversationIden::Table, ConversationIden::Id, ids);
    case RowTable::Threads: return delete_ids(conn, ThreadIden::Table, ThreadIden::Id, ids);
    case RowTable::Messages: return delete_ids(conn, MessageIden::Table, MessageIden::Id, ids);
  }
  return xstd::ok();
}

// Fills one of the three id lists, the one for the selected table, so a later check knows where to
// look for the rows.
PendingRemoval note_of(const RowSelection& selection, const std::vector<fs::path>& files) {
  PendingRemoval pending;
  switch (selection.table) {
    case RowTable::Conversations: pending.conversation_ids = selection.ids; break;
    case RowTable::Threads: pending.thread_ids = selection.ids; break;
    case RowTable::Messages: pending.message_ids = selection.ids; break;
  }
  for (const auto& f : files) pending.files.push_back(f.string());
  return pending;
}

}  // namespace

fs::path pending_removals_dir(const fs::path& files_dir) { return files_dir / ".pending-removals"; }

// The part that touches the database: it removes no stored file but returns the paths for the
// caller to remove. A null note means none is written; otherwise the note path stays empty unless
// a file was found.
xstd::Result<DeletedRows> delete_rows_on(xdb::sqlite::Connection& conn, const fs::path& files_dir, RowSelection selection,
                                         fs::path* note) {
  DeletedRows deleted;
  if (selection.ids.empty()) return deleted;
  // One transaction covers the listing and the delete, so the files returned are those of the rows
  // that went.
  auto tx = TRY(conn.begin());
  // Ids without a row are dropped: of 3, 4 and 9 with 9 already gone, 3 and 4 are deleted and the
  // count is 2.
  const std::vector<std::int64_t> present = TRY(stored_row_ids(conn, selection.table, selection.ids));
  if (present.empty()) return deleted;
  // Must run before the delete, because the paths exist only in the message contents.
  for (const auto& m : TRY(doomed_messages(conn, selection.table, present, deleted.thread_ids))) {
    collect_stored_files(m, files_dir, deleted.files);
  }
  TRY(delete_selected(conn, selection.table, present));
  if (!deleted.files.empty() && note) {
    PendingRemoval pending = note_of({selection.table, present}, deleted.files);
    *note = new_note_path(files_dir, selection.table, present.front());
    // Written before the commit: after it, the rows that named the files are gone.
    TRY(write_note(*note, pending));
  }
  auto committed = tx.commit();
  if (committed.is_error()) {
    // The rows are still there, so the note no longer describes a deletion.
    if (note && !note->empty()) remove_note(*note);
    return std::move(committed).error();
  }
  // Counts the selected rows, not the threads and messages that the cascade took along.
  deleted.rows = present.size();
  return deleted;
}

// Meant for after the commit, as a removed file cannot be rolled back. One file that is kept or
// fails is logged and does not stop the rest.
void remove_stored_files(const fs::path& files_dir, const std::vector<fs::path>& files) {
  for (const auto& file : files) {
    if (!resolves_inside(file, files_dir)) {
      XLOG_ERROR(kStoredFilesTarget, "kept a stored file whose folder lies outside the files folder, path={}", file.string());
      continue;
    }
    XLOG_DEBUG(kStoredFilesTarget, "delete_file={}", file.string());
    std::error_code error;
    fs::remove(file, error);
    if (error) XLOG_ERROR(kStoredFilesTarget, "failed to remove a stored file, path={}, error={}", file.string(), error.message());
  }
}

xstd::Result<DeletedRows> delete_rows_and_files(xdb::sqlite::Connection& conn, const fs::path& files_dir,
                                                RowSelection selection) {
  fs::path note;
  auto deleted = TRY(delete_rows_on(conn, files_dir, std::move(selection), &note));
  // The order matters: the note goes last, so a stop while files are being removed still leaves a
  // record of them.
  remove_stored_files(files_dir, deleted.files);
  if (!note.empty()) remove_note(note);
  return deleted;
}

// Works through the notes that earlier runs left behind. An uncommitted deletion looks the same as
// a failed one, so this must not run while a deletion is between its note and its commit. A
// database error returns at once and leaves the remaining notes for another call.
xstd::Result<std::size_t> finish_pending_file_removals(xdb::sqlite::Connection& conn, const fs::path& files_dir) {
  std::error_code error;
  const fs::path dir = pending_removals_dir(files_dir);
  // No folder means no deletion ever left a note here, which is not an error.
  if (!fs::is_directory(dir, error)) return std::size_t {0};
  std::vector<fs::path> notes;
  // Paths are gathered first because the loop below removes notes, and changing a folder during
  // iteration may or may not show in the iterator.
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
      XLOG_ERROR(kStoredFilesTarget, "dropped an unreadable removal note, path={}", path.string());
      remove_note(path);
      continue;
    }
    // One noted row still in its table means the deletion did not commit. With conversation 7
    // noted and still stored, the files stay and only the note goes.
    bool still_stored = !TRY(stored_row_ids(conn, RowTable::Conversations, note->conversation_ids)).empty();
    if (note->thread_ids) still_stored = still_stored || !TRY(stored_row_ids(conn, RowTable::Threads, *note->thread_ids)).empty();
    if (note->message_ids) still_stored = still_stored || !TRY(stored_row_ids(conn, RowTable::Messages, *note->message_ids)).empty();
    if (!still_stored) {
      std::vector<fs::path> files(note->files.begin(), note->files.end());
      // Each path from the note is checked again against the files folder before it is removed.
      remove_stored_files(files_dir, files);
    }
    // The note is settled either way, so it goes and counts as finished; unreadable notes are not
    // counted.
    remove_note(path);
    ++finished;
  }
  XLOG_DEBUG(kStoredFilesTarget, "finish_pending_file_removals, notes.len={}", finished);
  return finished;
}

}  // namespace quorvel_ai_chat::db::stored_files
