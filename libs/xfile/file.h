#pragma once
// Copying a user's file into the application's files folder under a new
// name whose extension comes from the copy's detected format:
//
//   auto stored = TRY(xfile::file::copy_file("/home/me/notes.md", files_dir / new_uuid));
//   // stored.path == files_dir / "<uuid>.txt", stored.file_type == FileType::Txt
//
// Blocking: run it on a blocking pool. The bytes go through a fixed 8 KiB
// buffer, so a file of any size costs the same memory. A failure leaves no
// file behind at the destination: a copy of a format the system cannot
// send, or one cut short, is removed rather than left nameless in the
// folder. The copy is the user's alone (mode 0600): it may hold anything
// they attached.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "xfile/xfile.h"
#include "xstd/result.h"

namespace xfile::file {

inline constexpr std::size_t kCopyChunkBytes = 8192;

// The first bytes of a file, at most the size asked for, and whether the
// file goes on after them.
struct FileHead {
  std::vector<std::uint8_t> bytes;
  bool cut { false };
};

// Reads up to `size` bytes (and one more, to learn whether the file goes
// on), retrying interrupted reads. Errors: "failed to open file_path=<path>:
// <reason>" and "failed to read file_path=<path>: <reason>".
xstd::Result<FileHead> read_file_head(const std::filesystem::path& path, std::size_t size);

// The format of the file's first kMaxDetectBytes bytes, read from disk. A
// file without a signature whose read bytes are UTF-8 is plain text (a
// character cut by the end of the read still counts, when the file goes on).
xstd::Result<FileFormat> file_format_of(const std::filesystem::path& path);

// `destination` has no extension yet; the result names the final file.
// Errors: "failed to open file_path=<source>: <reason>", "failed to create
// copied_file_path=<destination>: <reason>", a read or write failure
// naming its file, and "unsupported file_format=<extension>" ("empty",
// "gif", "bin", ...).
xstd::Result<StoredName> copy_file(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace xfile::file
