#pragma once
// Replacing a file whole, so that a reader finds the old content or the new
// and never a part of either, even across a crash. The bytes go to a fresh
// temporary file in the target's folder ("<name>.tmp." and 16 random hex
// digits), created with O_CREAT | O_EXCL | O_NOFOLLOW, so that a symbolic or
// hard link planted at a temporary name is refused rather than written
// through; then the temporary is flushed, renamed over the target and the
// folder flushed, so the rename itself is on the disk.
//
//   TRY(xfile::atomic_file::write_file(settings_path, json));        // 0600
//
//   auto file = TRY(AtomicFile::create(files_dir / "download", 0600)); // streamed
//   TRY(file.write(chunk));
//   TRY(file.commit(files_dir / "3f1c....png"));
//   // a file that goes uncommitted removes its temporary
//
// Errors are the system's, with the step and the path: "create <temporary>",
// "write <temporary>", "flush <temporary>", "close <temporary>",
// "replace <target>"; os_code() holds errno. Blocking: run it where blocking
// is allowed.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "xstd/result.h"
#include "xstd/unique_fd.h"

namespace xfile::atomic_file {

class AtomicFile {
 public:
  // A fresh temporary next to `path`, with permissions `mode` (less the
  // umask).
  static xstd::Result<AtomicFile> create(const std::filesystem::path& path, mode_t mode = 0600);
  // The temporary at exactly `temporary`; fails when anything is there
  // already (a file, a link, a folder).
  static xstd::Result<AtomicFile> create_at(std::filesystem::path temporary, mode_t mode = 0600);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  xstd::Result<void> write(std::span<const std::uint8_t> bytes);
  xstd::Result<void> write(std::string_view bytes);
  const std::filesystem::path& temporary_path() const { return m_temporary; }

  // Flushes and closes the temporary, renames it to `path` (which must lie
  // in the same folder) and flushes the folder. On an error the temporary
  // is removed and `path` left as it was.
  xstd::Result<void> commit(const std::filesystem::path& path);

 private:
  AtomicFile(std::filesystem::path temporary, xstd::UniqueFd fd) : m_temporary(std::move(temporary)), m_fd(std::move(fd)) {}
  void discard();

  std::filesystem::path m_temporary;
  xstd::UniqueFd m_fd;
  bool m_pending { true };
};

// The whole replacement: create next to `path`, write `bytes`, commit.
xstd::Result<void> write_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0600);

}  // namespace xfile::atomic_file
