#include "xfile/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "xfile/text.h"
#include "xlog/xlog.h"

namespace xfile::file {
namespace {

constexpr std::string_view kCopyTarget = "xfile::file::copy_file";

std::string reason(int code) { return std::strerror(code); }

// Closes on every path out.
struct Fd {
  int fd { -1 };
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

xstd::Result<std::size_t> read_some(int fd, std::uint8_t* into, std::size_t size, const std::filesystem::path& path) {
  for (;;) {
    ssize_t n = ::read(fd, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    return xstd::error(fmt::format("failed to read file_path={}: {}", path.string(), reason(errno)));
  }
}

xstd::Result<void> write_all(int fd, const std::uint8_t* from, std::size_t size, const std::filesystem::path& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, from, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return xstd::error(fmt::format("failed to write copied_file_path={}: {}", path.string(), reason(errno)));
    }
    from += n;
    size -= static_cast<std::size_t>(n);
  }
  return xstd::ok();
}

// Valid UTF-8 up to a character that the end of the read may have cut.
bool is_text_prefix(Bytes bytes, bool cut) {
  if (cut) {
    // Drop at most one incomplete trailing character (1 to 3 bytes).
    std::size_t end = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
      std::uint8_t b = bytes[bytes.size() - back];
      if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      std::size_t need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
      if (need > back) end = bytes.size() - back;
      break;
    }
    bytes = bytes.first(end);
  }
  return text::is_text_file(bytes);
}

xstd::Result<void> copy_bytes(const std::filesystem::path& source, const std::filesystem::path& destination) {
  Fd in { ::open(source.c_str(), O_RDONLY | O_CLOEXEC) };
  if (in.fd < 0) return xstd::error(fmt::format("failed to open file_path={}: {}", source.string(), reason(errno)));
  Fd out { ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) };
  if (out.fd < 0) {
    return xstd::error(fmt::format("failed to create copied_file_path={}: {}", destination.string(), reason(errno)));
  }
  std::uint8_t buffer[kCopyChunkBytes];
  for (;;) {
    std::size_t n = TRY(read_some(in.fd, buffer, sizeof buffer, source));
    if (n == 0) break;
    TRY(write_all(out.fd, buffer, n, destination));
  }
  int fd = std::exchange(out.fd, -1);
  if (::close(fd) != 0) {
    return xstd::error(fmt::format("failed to write copied_file_path={}: {}", destination.string(), reason(errno)));
  }
  return xstd::ok();
}

}  // namespace

xstd::Result<FileFormat> file_format_of(const std::filesystem::path& path) {
  Fd in { ::open(path.c_str(), O_RDONLY | O_CLOEXEC) };
  if (in.fd < 0) return xstd::error(fmt::format("failed to open file_path={}: {}", path.string(), reason(errno)));
  std::vector<std::uint8_t> head(kMaxDetectBytes + 1);
  std::size_t size = 0;
  while (size < head.size()) {
    std::size_t n = TRY(read_some(in.fd, head.data() + size, head.size() - size, path));
    if (n == 0) break;
    size += n;
  }
  // One byte past the detection window tells whether the read was cut.
  bool cut = size > kMaxDetectBytes;
  Bytes bytes(head.data(), cut ? kMaxDetectBytes : size);
  FileFormat format = bytes.empty() ? FileFormat::Empty : detect_file_format(bytes);
  XLOG_DEBUG("xfile::xfile_format", "file_format={}", file_format_name(format));
  if (format == FileFormat::ArbitraryBinaryData && is_text_prefix(bytes, cut)) return FileFormat::PlainText;
  return format;
}

xstd::Result<StoredName> copy_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
  auto remove_copy = [&] {
    std::error_code ignored;
    std::filesystem::remove(destination, ignored);
  };
  if (auto copied = copy_bytes(source, destination); copied.is_error()) {
    remove_copy();
    return std::move(copied).error();
  }
  XLOG_DEBUG(kCopyTarget, "file_path={}", source.string());
  XLOG_DEBUG(kCopyTarget, "copied_file_path={}", destination.string());
  auto format = file_format_of(destination);
  if (format.is_error()) {
    remove_copy();
    return std::move(format).error();
  }
  auto stored = file_format_extension(destination, format.value());
  if (stored.is_error()) {
    remove_copy();
    return std::move(stored).error();
  }
  XLOG_DEBUG(kCopyTarget, "new_file_path={}", stored.value().path.string());
  XLOG_DEBUG(kCopyTarget, "file_type={}", file_type_name(stored.value().file_type));
  if (stored.value().path != destination) {
    std::error_code failed;
    std::filesystem::rename(destination, stored.value().path, failed);
    if (failed) {
      remove_copy();
      return xstd::error(fmt::format("failed to rename copied_file_path={}: {}", destination.string(), failed.message()));
    }
  }
  return std::move(stored).value();
}

}  // namespace xfile::file
