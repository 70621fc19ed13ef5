/*
 * Turns a comma-separated accepted-types text into a list of bare extensions by cutting off one
 * piece at a time, skipping media types and normalising the rest; duplicates are kept.
 */
#include "loom/platform/services.h"
#include "xstd/string_utf.h"

#include <algorithm>

namespace loom::platform {

namespace {
bool is_media_type(std::string_view piece) {
  const auto slash = piece.find('/');
  return slash != std::string_view::npos && slash > 0 && slash + 1 < piece.size() &&
         piece.find('/', slash + 1) == std::string_view::npos;
}
}  // namespace

std::vector<std::string> accepted_extensions(std::string_view accepted_types) {
  std::vector<std::string> out;
  // ".PNG, image/png, tar.gz" gives only "png": the second piece is a media type and the third is
  // rejected at its inner dot. An empty text or a trailing comma yields an empty piece, which is
  // dropped.
  while (true) {
    const auto comma = accepted_types.find(',');
    std::string_view piece = xstd::string_utf::trim_ascii_white_space(accepted_types.substr(0, comma));
    if (!is_media_type(piece)) {
      while (!piece.empty() && piece.front() == '.') piece.remove_prefix(1);
      std::string ext;
      bool plain = !piece.empty();
      for (char c : piece) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
          plain = false;
          break;
        }
        ext.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      }
      if (plain) out.push_back(std::move(ext));
    }
    if (comma == std::string_view::npos) break;
    accepted_types.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace loom::platform
