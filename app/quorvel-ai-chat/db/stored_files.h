#pragma once
// Deleting rows that name stored files (conversations, threads or single
// messages): the rows go in one transaction (a conversation's threads and
// messages, a thread's messages with it through the foreign keys' cascade),
// then the files their messages named. Only files inside the files folder
// are removed, and a link inside it is never followed out of it: a path
// elsewhere is a file of the user's own.
//
// Between the commit and the removals the files to remove stand in a note
// under the files folder, written before the commit; a run that stopped in
// between leaves the note behind, and the next start-up finishes it
// (finish_pending_file_removals), so no stored file outlives its rows and no
// row loses its files before it is gone.
//
//   auto deleted = TRY(delete_rows_and_files(conn, files_dir, {RowTable::Messages, {message_id}}));

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::stored_files {

inline constexpr std::string_view kStoredFilesTarget = "quorvel_ai_chat::db::stored_files";

enum class RowTable : std::uint8_t { Conversations, Threads, Messages };

struct RowSelection {
  RowTable table { RowTable::Messages };
  std::vector<std::int64_t> ids;
};

struct DeletedRows {
  // Rows of the selected table that were there and went.
  std::size_t rows { 0 };
  // The threads that went: a conversation's, or the selected ones.
  std::vector<std::int64_t> thread_ids;
  // The stored files of their messages, to remove once the rows are gone.
  std::vector<std::filesystem::path> files;
};

// The folder of the notes of removals still to do, inside the files folder.
std::filesystem::path pending_removals_dir(const std::filesystem::path& files_dir);

// The selected rows in one transaction, with the threads that went and their
// stored files; the note of the files is written before the commit and its
// path returned in `note` (empty when there are no files).
xstd::Result<DeletedRows> delete_rows_on(xdb::sqlite::Connection& conn, const std::filesystem::path& files_dir,
                                         RowSelection selection, std::filesystem::path* note = nullptr);

// Removes each file that lies inside the files folder after its links are
// resolved; a file that cannot be removed is logged and the rest go on.
void remove_stored_files(const std::filesystem::path& files_dir, const std::vector<std::filesystem::path>& files);

// Rows first, then files, then the note.
xstd::Result<DeletedRows> delete_rows_and_files(xdb::sqlite::Connection& conn, const std::filesystem::path& files_dir,
                                                RowSelection selection);

// The notes an earlier run left: the files of each note whose rows are gone
// are removed (the commit happened); a note whose rows are still stored is
// dropped (it did not). Gives the number of notes finished.
xstd::Result<std::size_t> finish_pending_file_removals(xdb::sqlite::Connection& conn, const std::filesystem::path& files_dir);

}  // namespace quorvel_ai_chat::db::stored_files
