#include "xfile/image/read_image_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "xlog/xlog.h"

namespace xfile::image {

namespace {

constexpr std::string_view kTarget = "xfile::image::read_image_source";
constexpr std::string_view kFileScheme = "file://";

xstd::Error conversion_error(std::string_view url) {
  return xstd::Error(fmt::format("failed to convert url to file path: {}", url));
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool is_image(FileFormat f) {
  switch (f) {
    case FileFormat::Jpeg:
    case FileFormat::Png:
    case FileFormat::Webp:
    case FileFormat::Gif:
    case FileFormat::Bmp:
    case FileFormat::Tiff: return true;
    default: return false;
  }
}

struct Fd {
  int fd { -1 };
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

xstd::Result<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path) {
  const auto failed = [&](int code) {
    return xstd::error(fmt::format("failed to read image file_path={}: {}", path.string(), std::strerror(code)));
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  Fd in { ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) };
  if (in.fd < 0) return failed(errno);
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return failed(errno);
  if (!S_ISREG(st.st_mode)) return xstd::error(fmt::format("failed to read image file_path={}: not a regular file", path.string()));
  if (static_cast<std::uint64_t>(st.st_size) > kMaxImageFileBytes) {
    return xstd::error(fmt::format("image file too large: file_path={} size={}", path.string(), st.st_size));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(in.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;  // shrank while being read
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

xstd::Result<std::filesystem::path> file_url_to_path(std::string_view url) {
  if (!url.starts_with(kFileScheme)) return conversion_error(url);
  std::string_view rest = url.substr(kFileScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return conversion_error(url);
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !equals_ignoring_case(host, "localhost")) return conversion_error(url);
  std::string_view encoded = rest.substr(slash);
  encoded = encoded.substr(0, encoded.find_first_of("?#"));
  std::string path;
  path.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      path.push_back(encoded[i]);
      continue;
    }
    const int hi = i + 2 < encoded.size() ? hex_value(encoded[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_value(encoded[i + 2]) : -1;
    if (lo < 0) return conversion_error(url);
    const char c = static_cast<char>(hi * 16 + lo);
    // A NUL would end the path early at the system call.
    if (c == '\0') return conversion_error(url);
    path.push_back(c);
    i += 2;
  }
  return std::filesystem::path(std::move(path));
}

xstd::Result<ImageSource> load_image_source(std::string_view text) {
  XLOG_DEBUG(kTarget, "url={}", text);
  if (!text.starts_with(kFileScheme)) return ImageSource { UriImageSource { std::string(text) } };
  auto path = TRY(file_url_to_path(text));
  XLOG_DEBUG(kTarget, "file_path={}", path.string());
  auto bytes = TRY(read_regular_file(path));
  const FileFormat format = detect_file_format(bytes);
  XLOG_DEBUG(kTarget, "image_format={}", file_format_name(format));
  if (!is_image(format)) {
    return xstd::error(fmt::format("unsupported image format={} file_path={}", file_format_name(format), path.string()));
  }
  const std::uint64_t hash = hash_bytes(bytes);
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return ImageSource { FileImageSource { EncodedImageSource { std::move(shared), hash }, format } };
}

ImageSource shown_image_source(xstd::Result<ImageSource> read) {
  if (read.ok()) return std::move(read).value();
  XLOG_DEBUG(kTarget, "error={}", read.error().message());
  return ImageSource { FileImageSource { empty_png_source(), FileFormat::Png } };
}

}  // namespace xfile::image
