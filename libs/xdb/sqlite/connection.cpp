/*
 * Wraps one SQLite handle: opening and configuring it, running statements and scripts, and
 * guarding transactions. A statement goes through prepare_cached, bind and then a step loop, which
 * resets it and clears its bindings so that the cached copy is ready for the next use. Prepared
 * statements belong to the connection's cache and are finalized on eviction or close. Failures
 * become errors whose text ends with the SQLite code, and sqlite_code_of reads that code back. The
 * handle is opened without SQLite's own mutex, so two threads must not use a connection at once.
 */
#include "xdb/sqlite/connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

namespace xdb::sqlite {

namespace {

// describe writes this mark and code_in searches for it, so the error text is also the carrier of
// the code: "database is locked (sqlite code 5)".
constexpr std::string_view kCodeMark = "(sqlite code ";

std::string describe(sqlite3* db, int code) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // NOTE: errmsg can lag behind for some codes; fall back to the code's text.
  if (!message || !*message || std::string_view(message) == "not an error") message = sqlite3_errstr(code);
  return fmt::format("{} {}{})", message, kCodeMark, code);
}

// The code describe() put at the end of `text`.
std::optional<int> code_in(std::string_view text) {
  // The last mark counts, as the message before it could hold the same words. For "x (sqlite code
  // 5)" at is 2, the mark has 13 characters and the size is 17, so one digit remains. The mark
  // holds no closing bracket, so text that ends in one is longer than the mark's end and the
  // subtraction cannot wrap.
  const auto at = text.rfind(kCodeMark);
  if (at == std::string_view::npos || !text.ends_with(')')) return std::nullopt;
  const std::string_view digits = text.substr(at + kCodeMark.size(), text.size() - 1 - at - kCodeMark.size());
  int code = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  // The whole stretch must be a number; "5a" or nothing at all is not taken as a code.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return code;
}

// A null pointer counts as blank, like an empty string.
bool only_blank(const char* text) {
  for (; text && *text; ++text) {
    if (*text != ' ' && *text != '\n' && *text != '\r' && *text != '\t') return false;
  }
  return true;
}

}  // namespace

xstd::Result<Connection> Connection::open(const ConnectOptions& options) {
  // SQLite gets the name as a C string, which would end at the NUL and name another file.
  if (options.filename.find('\0') != std::string::npos) {
    return xstd::error("the database file name holds a NUL character");
  }
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (options.create_if_missing) {
    flags |= SQLITE_OPEN_CREATE;
    // NOTE: SQLite would create the file 0644; an empty file made here first
    // is a new database to it, and the journals copy its mode. A file that
    // cannot be made here fails below with SQLite's own words.
    if (!options.filename.empty() && options.filename != ":memory:") {
      // Without O_EXCL or O_TRUNC an existing file is left as it is; the mode applies only to a
      // file made by this call.
      const int fd = ::open(options.filename.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(options.filename.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // The message belongs to the handle, so it is copied out before the close. SQLite usually
    // hands out a handle even when opening fails, and it has to be closed too.
    std::string text = describe(db, rc);
    sqlite3_close_v2(db);
    return xstd::error(text);
  }
  // From here conn owns the handle, and each early return below closes it through the destructor.
  Connection conn(db, options.filename, options.statement_cache_capacity);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, static_cast<int>(options.busy_timeout.count()));
  // NOTE: SQLite falls back to read-only when the file cannot be written;
  // this program would then lose every later write, so it refuses here.
  if (sqlite3_db_readonly(db, "main") == 1) {
    // open_failure_of finds this text in the chain and reports NoRights, so the constant has to
    // stay in the message.
    return xstd::error(fmt::format("{}: {}", kReadOnlyFileText, options.filename));
  }
  // Written out both ways, because SQLite's default for foreign keys depends on how the library
  // was built.
  if (options.foreign_keys) {
    TRY(conn.execute_script(Sql("PRAGMA foreign_keys = ON")));
  } else {
    TRY(conn.execute_script(Sql("PRAGMA foreign_keys = OFF")));
  }
  // A pool holds up to ten connections, each with a page cache that keeps
  // what it last read or wrote (a long reply's row) until it is closed; the
  // file's pages stay in the system's cache whatever this holds.
  TRY(conn.execute_script(Sql("PRAGMA cache_size = -512")));
  if (options.journal_mode) {
    bool wal = *options.journal_mode == JournalMode::Wal;
    Row row = TRY(conn.fetch_one(wal ? Statement(Sql("PRAGMA journal_mode = WAL"))
                                     : Statement(Sql("PRAGMA journal_mode = DELETE"))));
    auto mode = TRY(row.try_get_string("journal_mode"));
    if (mode.value_or("") != (wal ? "wal" : "delete")) {
      return xstd::error(fmt::format("the journal mode could not be set, it stays {}", mode.value_or("unknown")));
    }
  }
  // Reads the schema: a file that is not a database fails here.
  TRY(conn.fetch_one(Statement(Sql("SELECT count(*) FROM sqlite_master"))));
  return conn;
}

Connection::Connection(sqlite3* db, std::string filename, std::size_t cache_capacity)
    : m_db(db), m_filename(std::move(filename)), m_cache_capacity(cache_capacity) {}

// Taking the handle leaves null behind, so the other object's destructor does not close it. The
// list moves together with the cache, whose entries hold iterators into it.
Connection::Connection(Connection&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_filename(std::move(other.m_filename)),
      m_cache_capacity(other.m_cache_capacity),
      m_cache(std::move(other.m_cache)),
      m_lru(std::move(other.m_lru)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  // Assigning an object to itself would otherwise close the handle it is about to take.
  if (this != &other) {
    close();
    m_db = std::exchange(other.m_db, nullptr);
    m_filename = std::move(other.m_filename);
    m_cache_capacity = other.m_cache_capacity;
    m_cache = std::move(other.m_cache);
    m_lru = std::move(other.m_lru);
  }
  return *this;
}

Connection::~Connection() { close(); }

// Statements go before the handle: sqlite3_close_v2 keeps a connection alive while statements on
// it remain. A second call finds empty containers and a null handle and does nothing.
void Connection::close() {
  for (auto& [sql, cached] : m_cache) sqlite3_finalize(cached.stmt);
  m_cache.clear();
  m_lru.clear();
  if (m_db) sqlite3_close_v2(m_db);
  m_db = nullptr;
}

// Searches from the outer error inwards, at each level the contexts from last to first and then
// the message. The first code found wins, extended bits included; callers mask them off when they
// want the primary code.
std::optional<int> sqlite_code_of(const xstd::Error& error) {
  for (const xstd::Error* e = &error; e; e = e->cause()) {
    for (auto context = e->contexts().rbegin(); context != e->contexts().rend(); ++context)
      if (auto code = code_in(*context)) return code;
    if (auto code = code_in(e->message())) return code;
  }
  return std::nullopt;
}

xstd::Error Connection::error(int code) const { return xstd::error(describe(m_db, code)); }

// Returns a statement the cache owns: callers must not finalize it, and it is valid until it is
// evicted or the connection closes. The exact text is the key, so two spellings of a query take
// two entries. A failed prepare adds nothing to the cache.
xstd::Result<sqlite3_stmt*> Connection::prepare_cached(const std::string& sql) {
  if (auto it = m_cache.find(sql); it != m_cache.end()) {
    // Moves the entry's node to the front without copying it, so the stored iterator stays valid.
    // The back of the list is thus the statement unused for longest.
    m_lru.splice(m_lru.begin(), m_lru, it->second.lru);
    return it->second.stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) return error(rc);
  // SQLite reports success with a null statement for text that is empty or just a comment.
  if (!stmt) return xstd::error("the statement text holds no statement");
  if (!only_blank(tail)) {
    sqlite3_finalize(stmt);
    return xstd::error("the statement text holds more than one statement");
  }
  // At least one slot is needed, since the statement being returned is itself kept in the cache.
  if (m_cache_capacity == 0) m_cache_capacity = 1;
  // With a capacity of 2 and A used before B, preparing C finalizes A and leaves C, B.
  while (m_cache.size() >= m_cache_capacity) {
    auto oldest = m_cache.find(m_lru.back());
    sqlite3_finalize(oldest->second.stmt);
    m_cache.erase(oldest);
    m_lru.pop_back();
  }
  // The list comes first, because the cache entry stores the iterator to the new front node.
  m_lru.push_front(sql);
  m_cache.emplace(sql, CachedStatement { stmt, m_lru.begin() });
  return stmt;
}

xstd::Result<void> Connection::bind(sqlite3_stmt* stmt, const std::vector<Value>& values) {
  int expected = sqlite3_bind_parameter_count(stmt);
  // SQLite would treat a missing value as NULL without complaint, so the counts must agree before
  // anything is bound.
  if (expected != static_cast<int>(values.size())) {
    return xstd::error(fmt::format("the statement has {} parameters, but {} values were given", expected, values.size()));
  }
  for (int i = 0; i < expected; ++i) {
    const Value& value = values[i];
    int rc = SQLITE_OK;
    // NOTE: SQLITE_STATIC is sound: the values outlive the statement's run,
    // and the bindings are cleared before the call returns.
    switch (value.storage_class()) {
      case StorageClass::Null: rc = sqlite3_bind_null(stmt, i + 1); break;
      case StorageClass::Integer: rc = sqlite3_bind_int64(stmt, i + 1, value.integer()); break;
      case StorageClass::Real: rc = sqlite3_bind_double(stmt, i + 1, value.real()); break;
      case StorageClass::Text:
        rc = sqlite3_bind_text64(stmt, i + 1, value.text().data(), value.text().size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
      case StorageClass::Blob:
        // An empty vector's data may be a null pointer, which sqlite3_bind_blob64 would bind as
        // NULL; a zero-length zeroblob stays an empty blob.
        if (value.blob().bytes.empty()) {
          rc = sqlite3_bind_zeroblob(stmt, i + 1, 0);
        } else {
          rc = sqlite3_bind_blob64(stmt, i + 1, value.blob().bytes.data(), value.blob().bytes.size(), SQLITE_STATIC);
        }
        break;
    }
    if (rc != SQLITE_OK) {
      // Earlier parameters may already point into the caller's values, and the cached statement
      // outlives them.
      sqlite3_clear_bindings(stmt);
      return error(rc);
    }
  }
  return xstd::ok();
}

namespace {

// The names sit behind a shared pointer, so the rows of one result refer to a single list instead
// of copying it.
std::shared_ptr<std::vector<std::string>> column_names(sqlite3_stmt* stmt) {
  const int count = sqlite3_column_count(stmt);
  auto columns = std::make_shared<std::vector<std::string>>();
  columns->reserve(count);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    columns->emplace_back(name ? name : "");
  }
  return columns;
}

// The column's value, reusing the storage `into` holds.
void read_column(sqlite3_stmt* stmt, int i, Value& into) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: into = Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i))); break;
    case SQLITE_FLOAT: into = Value(sqlite3_column_double(stmt, i)); break;
    case SQLITE_TEXT: {
      // The text is fetched before its size, because sqlite3_column_bytes then counts the UTF-8
      // form just produced.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      into.assign_text(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
      break;
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
      into.assign_blob(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
      break;
    }
    default: into = Value(); break;
  }
}

}  // namespace

// Steps the statement to its end and stores at most max_rows rows; a null rows pointer drops them.
// The rest are still stepped through, as stopping early could leave work undone.
xstd::Result<void> Connection::run(sqlite3_stmt* stmt, std::vector<Row>* rows, std::size_t max_rows) {
  std::shared_ptr<std::vector<std::string>> columns;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!rows || rows->size() >= max_rows) continue;
    if (!columns) columns = column_names(stmt);
    std::vector<Value> values(columns->size());
    for (std::size_t i = 0; i < values.size(); ++i) read_column(stmt, static_cast<int>(i), values[i]);
    rows->emplace_back(columns, std::move(values));
  }
  xstd::Result<void> result = xstd::ok();
  // The error text is taken before the reset, while the handle still holds this step's message.
  if (rc != SQLITE_DONE) result = error(rc);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return result;
}

// Hands rows to visit one at a time without collecting them. A single Row is refilled on each
// step, so visit must copy what it wants to keep.
xstd::Result<void> Connection::for_each_row_with(const Statement& statement, void (*visit)(void*, const Row&),
                                                 void* context) {
  sqlite3_stmt* stmt = TRY(prepare_cached(statement.sql.text()));
  TRY(bind(stmt, statement.values));
  std::optional<Row> row;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!row) row.emplace(column_names(stmt), std::vector<Value>(static_cast<std::size_t>(sqlite3_column_count(stmt))));
    for (std::size_t i = 0; i < row->m_values.size(); ++i) read_column(stmt, static_cast<int>(i), row->m_values[i]);
    visit(context, *row);
  }
  xstd::Result<void> result = xstd::ok();
  if (rc != SQLITE_DONE) result = error(rc);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return result;
}

xstd::Result<ExecResult> Connection::execute(const Statement& statement) {
  sqlite3_stmt* stmt = TRY(prepare_cached(statement.sql.text()));
  TRY(bind(stmt, statement.values));
  TRY(run(stmt, nullptr, 0));
  // Both numbers are the connection's latest: a statement that changes no rows by INSERT, UPDATE
  // or DELETE, such as BEGIN, leaves the earlier values in place.
  return ExecResult { sqlite3_changes64(m_db), sqlite3_last_insert_rowid(m_db) };
}

xstd::Result<std::vector<Row>> Connection::fetch_all(const Statement& statement) {
  sqlite3_stmt* stmt = TRY(prepare_cached(statement.sql.text()));
  TRY(bind(stmt, statement.values));
  std::vector<Row> rows;
  TRY(run(stmt, &rows, SIZE_MAX));
  return rows;
}

xstd::Result<std::optional<Row>> Connection::fetch_optional(const Statement& statement) {
  sqlite3_stmt* stmt = TRY(prepare_cached(statement.sql.text()));
  TRY(bind(stmt, statement.values));
  std::vector<Row> rows;
  // NOTE: stepped to the end even after the first row, so that the writes of
  // an INSERT ... RETURNING always complete.
  TRY(run(stmt, &rows, 1));
  if (rows.empty()) return std::optional<Row>();
  return std::optional<Row>(std::move(rows.front()));
}

xstd::Result<Row> Connection::fetch_one(const Statement& statement) {
  auto row = TRY(fetch_optional(statement));
  if (!row) return xstd::error("no rows returned by a query that expected to return at least one row");
  return std::move(*row);
}

// Runs the statements of a text in turn, outside the cache and without values, and drops the rows
// they yield. It stops at the first failure; what ran before stays done unless the caller opened a
// transaction around it.
xstd::Result<void> Connection::execute_script(const Sql& sql) {
  const std::string& text = sql.text();
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (p < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, p, static_cast<int>(end - p), &stmt, &tail);
    if (rc != SQLITE_OK) return error(rc);
    // The tail points just past the statement compiled: for "A; B" the first round runs A and the
    // second starts at " B".
    p = tail ? tail : end;
    if (!stmt) continue;  // blank or a comment
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return error(rc);
  }
  return xstd::ok();
}

// IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and not
// at the first write halfway through. SQLite has no nested BEGIN, hence the check.
xstd::Result<Transaction> Connection::begin() {
  if (in_transaction()) return xstd::error("a transaction is already open on this connection");
  TRY(execute(Statement(Sql("BEGIN IMMEDIATE"))));
  // The transaction keeps a plain pointer, so this connection must neither move nor be destroyed
  // while it is open.
  return Transaction(this);
}

// SQLite turns autocommit off between BEGIN and the COMMIT or ROLLBACK that ends it.
bool Connection::in_transaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

xstd::Result<void> Connection::ping() {
  if (!m_db) return xstd::error("the connection is closed");
  TRY(fetch_one(Statement(Sql("SELECT 1"))));
  return xstd::ok();
}

Transaction::~Transaction() {
  // Undoes a transaction left without commit or rollback, for instance by an early return. SQLite
  // ends some transactions itself after an error such as a full disk, and a ROLLBACK would then
  // fail, so the state is asked first. A destructor cannot report the result.
  if (m_conn && m_conn->in_transaction()) (void)m_conn->execute(Statement(Sql("ROLLBACK")));
}

xstd::Result<void> Transaction::commit() {
  if (!m_conn) return xstd::error("the transaction is already finished");
  TRY(m_conn->execute(Statement(Sql("COMMIT"))));
  // Cleared only after COMMIT succeeded: after a failure the caller can try again, and otherwise
  // the destructor rolls back.
  m_conn = nullptr;
  return xstd::ok();
}

xstd::Result<void> Transaction::rollback() {
  if (!m_conn) return xstd::error("the transaction is already finished");
  // Cleared before the ROLLBACK runs, so the object counts as finished whatever the outcome, and a
  // later commit or rollback returns an error.
  Connection* conn = std::exchange(m_conn, nullptr);
  if (!conn->in_transaction()) return xstd::ok();
  TRY(conn->execute(Statement(Sql("ROLLBACK"))));
  return xstd::ok();
}

}  // namespace xdb::sqlite
