#pragma once
// The format of a file about to be stored, its stored name and file type,
// and the base64 payloads that providers return.
//
//   auto format = xfile::xfile_format(bytes);
//   auto stored = TRY(xfile::file_format_extension(dir / "upload.jpg", format));
//   // stored.path == dir / "upload.png" when the bytes are a PNG image

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "xfile/detect.h"
#include "xfile/file_type.h"
#include "xstd/result.h"

namespace xfile {

// The detected format, except that valid UTF-8 without a signature is plain
// text. Logs the detected format under "xfile::xfile_format".
FileFormat xfile_format(Bytes bytes);

struct StoredName {
  std::filesystem::path path;
  FileType file_type { FileType::Unknown };
};

// The path with its extension replaced (or added) for JPEG, PNG, WebP, the
// general MP4 kind, PDF, WAV and plain text; any other format is the error
// "unsupported file_format=" followed by its usual extension.
xstd::Result<StoredName> file_format_extension(const std::filesystem::path& path, FileFormat format);

// Strict standard base64 with canonical padding.
xstd::Result<std::vector<std::uint8_t>> base64_decode_to_vec(std::string_view text);

}  // namespace xfile
