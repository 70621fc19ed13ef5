#pragma once
// A copy of the log in a file, beside the standard-output lines: what a
// program started from a launcher leaves for later. The file is the user's
// alone (mode 0600), appended to across runs, and rotated once it would
// pass its limit: it becomes "<file>.1", replacing the older one, and a new
// file starts.
//
//   xdirs::make_private_dir(folder, ec);
//   if (auto opened = xlog::log_to_file(folder / "quorvel-ai-chat.log"); !opened) ...

#include <cstdint>
#include <filesystem>

#include "xstd/result.h"

namespace xlog {

inline constexpr std::uint64_t kLogFileLimit = std::uint64_t(4) << 20;

// Every line the logger writes from now on also goes to the file (lines
// without colour). An error when the file cannot be opened; logging goes
// on without it. A later call moves the copy to the new file.
xstd::Result<void> log_to_file(const std::filesystem::path& file, std::uint64_t limit = kLogFileLimit);

// Ends the copy (the file stays).
void stop_logging_to_file();

}  // namespace xlog
