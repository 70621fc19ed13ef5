/*
 * Gives each FileType its upper-case name; a value outside the enumeration reads "UNKNOWN" too, so
 * callers always get a printable name.
 */
#include "xfile/file_type.h"

namespace xfile {

std::string_view file_type_name(FileType type) {
  switch (type) {
    case FileType::Pdf: return "PDF";
    case FileType::Jpg: return "JPG";
    case FileType::Wav: return "WAV";
    case FileType::Mp4: return "MP4";
    case FileType::Png: return "PNG";
    case FileType::Txt: return "TXT";
    case FileType::Webp: return "WEBP";
    case FileType::Unknown: return "UNKNOWN";
  }
  return "UNKNOWN";
}

}  // namespace xfile
