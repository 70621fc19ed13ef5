#include "xfile/image/read_image_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "xlog/xlog.h"
#include "xstd/percent_encoding.h"
#include "xstd/unique_fd.h"

namespace xfile::image {

namespace {

constexpr std::string_view kTarget = "xfile::image::read_image_source";
constexpr std::string_view kFileScheme = "file://";

xstd::Error conversion_error(std::string_view url) {
  return xstd::Error(fmt::format("failed to convert url to file path: {}", url));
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

// An open regular file: what it holds is read in two steps, so that a file
// that is no image is refused after its first bytes.
class ImageFile {
 public:
  static xstd::Result<ImageFile> open(const std::filesystem::path& path) {
    ImageFile file(path);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    file.m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.m_fd) return file.failed(errno);
    struct stat st {};
    if (::fstat(file.m_fd.get(), &st) != 0) return file.failed(errno);
    if (!S_ISREG(st.st_mode))
      return xstd::error(fmt::format("failed to read image file_path={}: not a regular file", path.string()));
    if (static_cast<std::uint64_t>(st.st_size) > kMaxImageFileBytes) {
      return xstd::error(fmt::format("image file too large: file_path={} size={}", path.string(), st.st_size));
    }
    file.m_size = static_cast<std::size_t>(st.st_size);
    return file;
  }

  // Reads on until `size` bytes are in (fewer when the file is smaller, or
  // shrank meanwhile); the buffer grows only as far.
  xstd::Result<void> read_up_to(std::size_t size) {
    size = std::min(size, m_size);
    m_bytes.resize(size);
    while (m_bytes.size() > m_done) {
      const ssize_t n = ::read(m_fd.get(), m_bytes.data() + m_done, m_bytes.size() - m_done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed(errno);
      if (n == 0) {
        m_size = m_done;  // shrank while being read
        break;
      }
      m_done += static_cast<std::size_t>(n);
    }
    m_bytes.resize(m_done);
    return {};
  }

  Bytes read_so_far() const { return Bytes(m_bytes); }
  std::size_t size() const { return m_size; }
  std::vector<std::uint8_t> take() && { return std::move(m_bytes); }

 private:
  explicit ImageFile(const std::filesystem::path& path) : m_path(path) {}
  xstd::Error failed(int code) const {
    return xstd::Error(fmt::format("failed to read image file_path={}: {}", m_path.string(), std::strerror(code)));
  }

  std::filesystem::path m_path;
  xstd::UniqueFd m_fd;
  // What fstat gave; the whole file is read only for an image.
  std::size_t m_size { 0 };
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_done { 0 };
};

// The text as logged: without user information, query and fragment, which
// may carry credentials or tokens.
std::string loggable_url(std::string_view url) {
  // A data URL carries its whole payload; its media type says enough.
  if (url.starts_with("data:")) return std::string(url.substr(0, url.find_first_of(";,"))) + ",...";
  url = url.substr(0, url.find_first_of("?#"));
  std::size_t authority = 0;
  if (const std::size_t scheme_end = url.find("://"); scheme_end != std::string_view::npos) {
    authority = scheme_end + 3;
  } else if (url.starts_with("//")) {
    authority = 2;
  } else {
    return std::string(url);
  }
  const std::string_view host_part = url.substr(authority, url.find('/', authority) - authority);
  const std::size_t at = host_part.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, authority)) + std::string(url.substr(authority + at + 1));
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
  auto path = xstd::percent_decode_strict(encoded);
  // A NUL would end the path early at the system call: another file.
  if (!path || path->find('\0') != std::string::npos) return conversion_error(url);
  return std::filesystem::path(std::move(*path));
}

xstd::Result<ImageSource> load_image_source(std::string_view text) {
  XLOG_DEBUG(kTarget, "url={}", loggable_url(text));
  if (!text.starts_with(kFileScheme)) return ImageSource { UriImageSource { std::string(text) } };
  auto path = TRY(file_url_to_path(text));
  XLOG_DEBUG(kTarget, "file_path={}", path.string());
  auto file = TRY(ImageFile::open(path));
  // The format is known from the first bytes; only an image is read whole.
  TRY(file.read_up_to(kMaxDetectBytes));
  const FileFormat format = detect_file_format(file.read_so_far());
  XLOG_DEBUG(kTarget, "image_format={}", file_format_name(format));
  if (!is_image(format)) {
    return xstd::error(fmt::format("unsupported image format={} file_path={}", file_format_name(format), path.string()));
  }
  TRY(file.read_up_to(file.size()));
  std::vector<std::uint8_t> bytes = std::move(file).take();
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
