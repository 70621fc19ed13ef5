/*
 * Classifies a file's bytes by signature first and by UTF-8 validity second, then turns the
 * resulting format into a stored path and file type, with unsupported formats returned as errors.
 */
#include "xfile/xfile.h"

#include <fmt/format.h>

#include "xfile/text.h"
#include "xlog/xlog.h"
#include "xstd/base64.h"

namespace xfile {

FileFormat xfile_format(Bytes bytes) {
  FileFormat format = detect_file_format(bytes);
  XLOG_DEBUG("xfile::xfile_format", "file_format={}", file_format_name(format));
  // Only the fallback format is tested as text, so a recognised format keeps its result even if
  // its bytes are valid UTF-8.
  if (format == FileFormat::ArbitraryBinaryData && text::is_text_file(bytes)) return FileFormat::PlainText;
  return format;
}

xstd::Result<StoredName> file_format_extension(const std::filesystem::path& path, FileFormat format) {
  const char* extension = nullptr;
  FileType type = FileType::Unknown;
  switch (format) {
    case FileFormat::Jpeg: extension = "jpg", type = FileType::Jpg; break;
    case FileFormat::Png: extension = "png", type = FileType::Png; break;
    case FileFormat::Webp: extension = "webp", type = FileType::Webp; break;
    case FileFormat::Mp4: extension = "mp4", type = FileType::Mp4; break;
    case FileFormat::Pdf: extension = "pdf", type = FileType::Pdf; break;
    case FileFormat::Wav: extension = "wav", type = FileType::Wav; break;
    case FileFormat::PlainText: extension = "txt", type = FileType::Txt; break;
    // Returning here keeps a null extension from reaching replace_extension below.
    default:
      return xstd::error(fmt::format("unsupported file_format={}", file_format_usual_extension(format)));
  }
  std::filesystem::path stored = path;
  // Only the last extension changes, and the dot is supplied: "a.tar.gz" stored as PNG becomes
  // "a.tar.png".
  stored.replace_extension(extension);
  return StoredName { std::move(stored), type };
}

xstd::Result<std::vector<std::uint8_t>> base64_decode_to_vec(std::string_view text) { return xstd::base64::decode(text); }

}  // namespace xfile
