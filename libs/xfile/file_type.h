#pragma once
// The type recorded with a file part of the message content, named as the
// message content names it ("PDF", "JPG", ...).

#include <string_view>

namespace xfile {

enum class FileType { Pdf, Jpg, Wav, Mp4, Png, Txt, Webp, Unknown };

// "PDF", "JPG", ..., "UNKNOWN".
std::string_view file_type_name(FileType type);

}  // namespace xfile
