/*
 * Builds the two messages for a start that cannot go on, each in the same order: what failed, the
 * error with its causes, the path, and a remedy. The remedy for the database is chosen by the kind
 * of failure that xdb reads from the error, the one for the settings folder by the system's error
 * number.
 */
#include "app/start_failure.h"

#include <cerrno>

#include <fmt/format.h>

#include "xdb/open_failure.h"

namespace quorvel_ai_chat::app {

namespace {

constexpr std::string_view kRights =
    "Your user may not write the file or its folder. Make both yours and writable again (for example with chown and "
    "chmod), then start Quorvel AI Chat again.";

// The views returned here point to string literals, so they stay valid after the call.
std::string_view database_remedy(xdb::OpenFailure failure) {
  switch (failure) {
    case xdb::OpenFailure::Damaged:
      return "The file is damaged or is not a database. Move it aside (rename it or move it to another folder) and "
             "start again: a new, empty database is made, and the old file stays for a rescue.";
    case xdb::OpenFailure::Newer:
      return "A newer version of Quorvel AI Chat has changed it. Start that version, or move the file aside to start "
             "with a new, empty database.";
    case xdb::OpenFailure::NoRights: return kRights;
    case xdb::OpenFailure::NoSpace:
      return "The disk that holds it is full. Free some space on it, then start Quorvel AI Chat again.";
    case xdb::OpenFailure::Busy:
      return "Another program holds it. Close the other copies of Quorvel AI Chat, then start again.";
    // Leaves the switch for the general advice below, which names no single cause. There is no
    // default, so a compiler that checks enum switches can point out a kind added later.
    case xdb::OpenFailure::Other: break;
  }
  return "Check the disk and the file's rights, or move the file aside to start with a new, empty database.";
}

std::string_view settings_remedy(int os_code) {
  switch (os_code) {
    case EROFS: return "The folder is on a disk that can only be read. Start Quorvel AI Chat from a user whose home can be written.";
    case ENOSPC:
    case EDQUOT: return "The disk that holds it is full. Free some space on it, then start Quorvel AI Chat again.";
    case ENOTDIR:
    case EEXIST:
      return "A file stands where the folder should be. Move that file aside, then start Quorvel AI Chat again.";
    // Also taken for 0, when no error in the chain carried a system code.
    default:
      return "Your user may not write in the folder. Make it yours and writable again (for example with chown and "
             "chmod), or remove it so that a new one is made, then start Quorvel AI Chat again.";
  }
}

}  // namespace

std::string database_failure_text(const std::filesystem::path& file, const xstd::Error& error) {
  return fmt::format("Quorvel AI Chat cannot open its database.\n\n{}\n\nDatabase file: {}\n\n{}", error.display_chain(),
                     file.string(), database_remedy(xdb::open_failure_of(error)));
}

std::string settings_folder_failure_text(const std::filesystem::path& folder, const xstd::Error& error) {
  int os_code = 0;
  // Walks from the outermost error to its causes and stops at the first code that is not 0: an
  // outer error with 0 around a cause with ENOSPC gives the text about the full disk.
  for (const xstd::Error* e = &error; e && !os_code; e = e->cause()) os_code = e->os_code();
  return fmt::format("Quorvel AI Chat cannot keep its settings.\n\n{}\n\nSettings folder: {}\n\n{}", error.display_chain(),
                     folder.string(), settings_remedy(os_code));
}

}  // namespace quorvel_ai_chat::app
