#pragma once
// The type recorded with a file part of the message content.

#include <string_view>

namespace xfile {

enum class FileType { PDF, JPG, WAV, MP4, PNG, TXT, WEBP, UNKNOWN };

// "PDF", "JPG", ..., "UNKNOWN".
std::string_view file_type_name(FileType type);

}  // namespace xfile
