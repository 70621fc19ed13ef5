/*
 * Trims a source string, then passes it through as a URL, refuses its scheme, or builds a file URL
 * from it as a path. The checks run in that order, so a path is tried only when no scheme was
 * recognised. Errors from either step gain the shared context on the way out.
 */
#include "headless/components/video_player/media_source.h"

#include "xstd/percent_encoding.h"
#include "xstd/string_utf.h"

namespace headless::components::video_player {

namespace {
bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

xstd::Result<std::string> file_url(std::string_view path) {
  // NOTE: only an absolute path names one file whatever the working folder.
  if (!path.starts_with("/") || path.find('\0') != std::string_view::npos)
    return xstd::error("invalid file path: " + std::string(path));
  std::string url = "file://";
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t next = path.find('/', at + 1);
    const std::string_view segment = path.substr(at + 1, next == std::string_view::npos ? std::string_view::npos
                                                                                      : next - at - 1);
    url += '/';
    url += xstd::percent_encode_unreserved(segment);
    if (next == std::string_view::npos) break;
    at = next;
  }
  return url;
}

xstd::Result<std::string> normalize(std::string_view source) {
  if (source.starts_with("http://") || source.starts_with("https://") || source.starts_with("file:"))
    return std::string(source);
  const std::size_t colon = source.find(':');
  // One letter before the colon is no scheme, and neither is "/tmp/a" in "/tmp/a:b.mp4", whose
  // slashes fail the letter-or-digit test; both go on to file_url.
  if (colon != std::string_view::npos && colon >= 2) {
    const std::string_view scheme = source.substr(0, colon);
    bool all = true;
    for (char c : scheme) all = all && ascii_alnum(c);
    if (all) return xstd::error("unsupported media scheme: " + std::string(scheme));
  }
  return file_url(source);
}
}  // namespace

xstd::Result<std::string> normalize_media_source_url(std::string_view source) {
  return normalize(xstd::string_utf::trim_ascii_white_space(source)).context("failed to normalize media source URL");
}

}  // namespace headless::components::video_player
