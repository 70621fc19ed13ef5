#pragma once
// Connection: one open SQLite database handle, used by one thread at a time
// (in the pool, by its own worker thread). Every statement goes through a
// Statement with bound values; prepared statements are cached per text.
//
//   auto conn = TRY(Connection::open(options));
//   auto tx = TRY(conn.begin());
//   TRY(conn.execute({ Sql("INSERT INTO \"t\" (\"a\") VALUES (?)"), { 1 } }));
//   TRY(tx.commit());

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "xdb/sqlite/row.h"
#include "xdb/sqlite/statement.h"
#include "xstd/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace xdb::sqlite {

enum class JournalMode { Delete, Wal };

// The start of the error a file the process may only read gives at open.
inline constexpr std::string_view kReadOnlyFileText = "the database file can only be read";

// The SQLite result code (extended) that an error of this driver names,
// looked for from the outermost text of the chain inward; none for errors
// that did not come from SQLite.
std::optional<int> sqlite_code_of(const xstd::Error& error);

struct ConnectOptions {
  // The database file; the text is used unchanged as the file name (no URI).
  std::string filename;
  // Create the file when it is missing (only the database's creation does),
  // readable by its owner alone (0600); SQLite gives its journal files the
  // same mode.
  bool create_if_missing { false };
  // Set on every connection; the schema's cascades depend on it.
  bool foreign_keys { true };
  // How long a statement waits for a lock held by another connection.
  std::chrono::milliseconds busy_timeout { 5000 };
  // Switched to when set (the creation switches a new file to WAL).
  std::optional<JournalMode> journal_mode;
  // Prepared statements kept per connection.
  std::size_t statement_cache_capacity { 100 };
};

class Transaction;

class Connection {
 public:
  // Opens the file, applies the options and reads the schema once, so a file
  // that is not a database, is locked beyond the busy timeout, or can only
  // be read fails here rather than at its first write.
  static xstd::Result<Connection> open(const ConnectOptions& options);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  xstd::Result<ExecResult> execute(const Statement& statement);
  xstd::Result<std::vector<Row>> fetch_all(const Statement& statement);
  xstd::Result<std::optional<Row>> fetch_optional(const Statement& statement);
  // Fails when the statement returns no row.
  xstd::Result<Row> fetch_one(const Statement& statement);
  // Steps the statement and calls `visit(const Row&)` for each row, in
  // order. One Row is filled in place for every row, so a long read
  // allocates only while its first rows size the values; each row is valid
  // during its call only.
  template <class F>
  xstd::Result<void> for_each_row(const Statement& statement, F&& visit) {
    using Fn = std::remove_reference_t<F>;
    return for_each_row_with(statement, [](void* f, const Row& row) { (*static_cast<Fn*>(f))(row); }, &visit);
  }
  // Runs every statement of a text that has no parameters, one after the
  // other, uncached (migration steps).
  xstd::Result<void> execute_script(const Sql& sql);

  // BEGIN IMMEDIATE: the write lock is taken at once (waiting up to the busy
  // timeout), so a transaction never fails later for a lock upgrade.
  xstd::Result<Transaction> begin();
  bool in_transaction() const;
  // A cheap round trip that proves the handle usable.
  xstd::Result<void> ping();

  const std::string& filename() const { return m_filename; }

 private:
  struct CachedStatement {
    sqlite3_stmt* stmt { nullptr };
    std::list<std::string>::iterator lru;
  };

  Connection(sqlite3* db, std::string filename, std::size_t cache_capacity);
  xstd::Result<sqlite3_stmt*> prepare_cached(const std::string& sql);
  xstd::Result<void> bind(sqlite3_stmt* stmt, const std::vector<Value>& values);
  // Steps to the end; rows are collected when `rows` is given.
  xstd::Result<void> run(sqlite3_stmt* stmt, std::vector<Row>* rows, std::size_t max_rows);
  xstd::Result<void> for_each_row_with(const Statement& statement, void (*visit)(void*, const Row&), void* context);
  xstd::Error error(int code) const;
  void close();

  sqlite3* m_db { nullptr };
  std::string m_filename;
  std::size_t m_cache_capacity { 100 };
  std::unordered_map<std::string, CachedStatement> m_cache;
  std::list<std::string> m_lru;  // most recently used first
};

// An open transaction; rolled back when it goes without commit().
class Transaction {
 public:
  Transaction(Transaction&& other) noexcept : m_conn(std::exchange(other.m_conn, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  xstd::Result<void> commit();
  xstd::Result<void> rollback();

 private:
  friend class Connection;
  explicit Transaction(Connection* conn) : m_conn(conn) {}

  Connection* m_conn { nullptr };
};

}  // namespace xdb::sqlite
