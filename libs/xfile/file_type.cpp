#include "xfile/file_type.h"

namespace xfile {

std::string_view file_type_name(FileType type) {
  switch (type) {
    case FileType::PDF: return "PDF";
    case FileType::JPG: return "JPG";
    case FileType::WAV: return "WAV";
    case FileType::MP4: return "MP4";
    case FileType::PNG: return "PNG";
    case FileType::TXT: return "TXT";
    case FileType::WEBP: return "WEBP";
    case FileType::UNKNOWN: return "UNKNOWN";
  }
  return "UNKNOWN";
}

}  // namespace xfile
