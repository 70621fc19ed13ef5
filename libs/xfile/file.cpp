/*
 * Reads the head of a file to name its format, and copies files so that the final name appears
 * only once the copy is whole and its format accepted. In copy_file the bytes go to a temporary,
 * the format is read back from that temporary, the extension is chosen from it and the commit
 * renames. Detection therefore judges the bytes copied, not a source that may have changed
 * meanwhile.
 */
#include "xfile/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "xfile/atomic_file.h"
#include "xfile/text.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"
#include "xstd/unique_fd.h"

namespace xfile::file {
namespace {

constexpr std::string_view kCopyTarget = "xfile::file::copy_file";

std::string reason(int code) { return std::strerror(code); }

// May return fewer bytes than asked for; only 0 means the end of the file. A read interrupted by a
// signal is simply repeated.
xstd::Result<std::size_t> read_some(int fd, std::uint8_t* into, std::size_t size, const std::filesystem::path& path) {
  for (;;) {
    ssize_t n = ::read(fd, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    return xstd::error(fmt::format("failed to read file_path={}: {}", path.string(), reason(errno)));
  }
}

// The copy, under a temporary name beside `destination` until committed.
xstd::Result<atomic_file::AtomicFile> copy_bytes(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination) {
  xstd::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return xstd::error(fmt::format("failed to open file_path={}: {}", source.string(), reason(errno)));
  auto created = atomic_file::AtomicFile::create(destination);
  // The error is worded anew so that it names the destination, not the temporary; only the errno
  // is carried over.
  if (!created) {
    return xstd::error(fmt::format("failed to create copied_file_path={}: {}", destination.string(),
                                   reason(created.error().os_code())));
  }
  // From here on `out` owns the temporary, so each early return below removes it.
  atomic_file::AtomicFile out = std::move(created).value();
  std::uint8_t buffer[kCopyChunkBytes];
  for (;;) {
    std::size_t n = TRY(read_some(in.get(), buffer, sizeof buffer, source));
    if (n == 0) break;
    if (auto written = out.write(std::span<const std::uint8_t>(buffer, n)); !written) {
      return xstd::error(fmt::format("failed to write copied_file_path={}: {}", destination.string(),
                                     reason(written.error().os_code())));
    }
  }
  // Still uncommitted: the caller must commit it or lose it.
  return out;
}

}  // namespace

xstd::Result<FileHead> read_file_head(const std::filesystem::path& path, std::size_t size) {
  xstd::UniqueFd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return xstd::error(fmt::format("failed to open file_path={}: {}", path.string(), reason(errno)));
  FileHead head;
  head.bytes.resize(size + 1);
  std::size_t read = 0;
  // Loops because a single read may stop short of the requested size.
  while (read < head.bytes.size()) {
    std::size_t n = TRY(read_some(in.get(), head.bytes.data() + read, head.bytes.size() - read, path));
    if (n == 0) break;
    read += n;
  }
  // One byte past the window tells whether the read was cut.
  head.cut = read > size;
  // With size 100, a file of 300 bytes reads 101, is cut and keeps 100; a file of exactly 100
  // keeps them all and is not cut.
  head.bytes.resize(head.cut ? size : read);
  return head;
}

xstd::Result<FileFormat> file_format_of(const std::filesystem::path& path) {
  FileHead head = TRY(read_file_head(path, kMaxDetectBytes));
  Bytes bytes(head.bytes.data(), head.bytes.size());
  FileFormat format = bytes.empty() ? FileFormat::Empty : detect_file_format(bytes);
  // Logged before the text test, so a text file appears here as "Arbitrary Binary Data".
  XLOG_DEBUG("xfile::xfile_format", "file_format={}", file_format_name(format));
  if (format == FileFormat::ArbitraryBinaryData && text::is_text_head(bytes, head.cut)) return FileFormat::PlainText;
  return format;
}

xstd::Result<StoredName> copy_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
  // NOTE: a copy that fails goes with its temporary; nothing ever stands at
  // the destination's names but a whole copy.
  atomic_file::AtomicFile copy = TRY(copy_bytes(source, destination));
  XLOG_DEBUG(kCopyTarget, "file_path={}", source.string());
  XLOG_DEBUG(kCopyTarget, "copied_file_path={}", destination.string());
  const FileFormat format = TRY(file_format_of(copy.temporary_path()));
  // An unsupported format leaves here, before the commit, and the temporary goes with `copy`.
  StoredName stored = TRY(file_format_extension(destination, format));
  XLOG_DEBUG(kCopyTarget, "new_file_path={}", stored.path.string());
  XLOG_DEBUG(kCopyTarget, "file_type={}", file_type_name(stored.file_type));
  if (auto committed = copy.commit(stored.path); !committed) {
    // The first word of the commit's message tells the step, so this depends on AtomicFile's
    // wording; a failed flush or close is reported as "write".
    const std::string_view step = committed.error().message().starts_with("replace ") ? "rename" : "write";
    return xstd::error(fmt::format("failed to {} copied_file_path={}: {}", step, destination.string(),
                                   reason(committed.error().os_code())));
  }
  return stored;
}

}  // namespace xfile::file
