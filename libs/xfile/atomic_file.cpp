/*
 * Replaces a file as a whole: the bytes go into a new file beside the target, and a rename then
 * puts it in place, so a reader finds the old content or the new, not a part. write_file runs the
 * full path of create, write and commit. While m_pending is set, the temporary file is still the
 * object's to delete, and an object destroyed without a commit removes it.
 */
#include "xfile/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "xstd/uuid.h"

namespace xfile::atomic_file {

namespace {

std::filesystem::path folder_of(const std::filesystem::path& path) {
  // A bare name such as "a.txt" has an empty parent path, which cannot be opened; its folder is
  // the current one.
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

xstd::Error failed(std::string_view step, const std::filesystem::path& path, int code) {
  return xstd::Error::from_errno(std::string(step) + " " + path.string(), code);
}

}  // namespace

xstd::Result<AtomicFile> AtomicFile::create(const std::filesystem::path& path, mode_t mode) {
  std::string random = xstd::random_uuid_v4();
  std::erase(random, '-');
  std::filesystem::path temporary = path;
  // The suffix is appended to the file name, so the temporary file is in the target's own folder;
  // a rename cannot cross file systems. Without its 4 hyphens the UUID has 32 digits, of which 16
  // are used.
  temporary += ".tmp." + random.substr(0, 16);
  return create_at(std::move(temporary), mode);
}

xstd::Result<AtomicFile> AtomicFile::create_at(std::filesystem::path temporary, mode_t mode) {
  // NOTE: O_EXCL makes the name ours or fails: whatever was planted there,
  // a symbolic link (O_NOFOLLOW refuses one even when dangling) or a hard
  // link to another file, is never opened.
  xstd::UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd) return failed("create", temporary, errno);
  return AtomicFile(std::move(temporary), std::move(fd));
}

// The source stops being pending, or its destructor would delete the file that now belongs to the
// new object.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_temporary(std::move(other.m_temporary)), m_fd(std::move(other.m_fd)), m_pending(std::exchange(other.m_pending, false)) {}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  m_fd.reset();
  if (m_pending) {
    m_pending = false;
    ::unlink(m_temporary.c_str());
  }
}

xstd::Result<void> AtomicFile::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(m_fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed("write", m_temporary, errno);
    // A write may take fewer bytes than offered: with 10 offered and 4 taken, the loop goes on
    // with the last 6.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return xstd::ok();
}

xstd::Result<void> AtomicFile::write(std::string_view bytes) {
  return write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

xstd::Result<void> AtomicFile::commit(const std::filesystem::path& path) {
  // The code arrives by value, read from errno before discard closes and unlinks, as those calls
  // may change errno.
  auto fail = [&](std::string_view step, const std::filesystem::path& named, int code) {
    discard();
    return failed(step, named, code);
  };
  // The data must be on the disk before the rename; otherwise a crash could leave the final name
  // on a file with missing content.
  if (::fsync(m_fd.get()) != 0) return fail("flush", m_temporary, errno);
  if (int code = m_fd.close(); code != 0) return fail("close", m_temporary, code);
  if (::rename(m_temporary.c_str(), path.c_str()) != 0) return fail("replace", path, errno);
  // The temporary name no longer exists, so the destructor must not try to remove it.
  m_pending = false;
  // NOTE: the rename reaches the disk with the folder's entry; a failure
  // here changes nothing the program could see.
  xstd::UniqueFd folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) (void)::fsync(folder.get());
  return xstd::ok();
}

xstd::Result<void> write_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  AtomicFile file = TRY(AtomicFile::create(path, mode));
  // An early return here destroys `file`, which removes the temporary file and leaves the target
  // as it was.
  TRY(file.write(bytes));
  return file.commit(path);
}

}  // namespace xfile::atomic_file
