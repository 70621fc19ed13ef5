/*
 * Sorts an error chain into one kind of failure by asking three sources in turn: two marker texts,
 * the SQLite code written in the chain's text, then an errno. The first source that matches
 * decides.
 */
#include "xdb/open_failure.h"

#include <sqlite3.h>

#include <cerrno>

#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/migrator.h"

namespace xdb {

namespace {

// The errno an operating-system error of the chain carries (0 for none).
int os_code_of(const xstd::Error& error) {
  for (const xstd::Error* e = &error; e; e = e->cause())
    if (e->os_code() != 0) return e->os_code();
  return 0;
}

}  // namespace

OpenFailure open_failure_of(const xstd::Error& error) {
  const std::string text = error.display_chain();
  if (text.find(sqlite::kNewerDatabaseText) != std::string::npos) return OpenFailure::Newer;
  if (text.find(sqlite::kReadOnlyFileText) != std::string::npos) return OpenFailure::NoRights;
  if (auto code = sqlite::sqlite_code_of(error)) {
    // The low byte of an extended code is its primary code: 261 (SQLITE_BUSY_RECOVERY) & 0xff
    // gives 5, SQLITE_BUSY.
    switch (*code & 0xff) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT: return OpenFailure::Damaged;
      case SQLITE_FULL: return OpenFailure::NoSpace;
      case SQLITE_READONLY:
      case SQLITE_PERM:
      case SQLITE_CANTOPEN:
      case SQLITE_AUTH: return OpenFailure::NoRights;
      case SQLITE_BUSY:
      case SQLITE_LOCKED: return OpenFailure::Busy;
      // An unlisted code, such as SQLITE_IOERR, leaves the choice to the errno below.
      default: break;
    }
  }
  switch (os_code_of(error)) {
    case EACCES:
    case EPERM:
    case EROFS: return OpenFailure::NoRights;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return OpenFailure::NoSpace;
    default: return OpenFailure::Other;
  }
}

}  // namespace xdb
