/*
 * Turns paths, message contents, free text and base64 images into the strings that requests carry.
 * The path side splits a path into components and joins them again with "/", escaping segment
 * bytes as it goes. The image side decodes just enough base64 to compare the leading bytes with
 * known signatures, and the data URL is built on that answer. Nothing here reports an error: a
 * path or an image that fits no case gets a default instead, the unchanged path or "image/png".
 */
#include "ai/provider/util.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "link-finder/link_finder.h"

namespace ai::provider {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The bytes a URL path segment must escape: controls, blank, the delimiters
// " # < > ? ` { } / % and backslash, and every non-ASCII byte.
bool must_escape(unsigned char byte) {
  if (byte < 0x20 || byte >= 0x7F) return true;
  switch (byte) {
    case ' ': case '"': case '#': case '<': case '>': case '?': case '`':
    case '{': case '}': case '/': case '%': case '\\':
      return true;
    default:
      return false;
  }
}

void append_segment(std::string& out, std::string_view segment) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : segment) {
    // A plain char may be signed, so a byte such as 0xC3 could be negative and its shift would
    // index outside kHex. As unsigned it gives 0xC and 0x3, thus "%C3".
    auto byte = static_cast<unsigned char>(c);
    if (must_escape(byte)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
}

// The non-empty components of `path` split at any of `separators`; "."
// components name the folder itself and are dropped.
std::vector<std::string_view> components(std::string_view path, std::string_view separators) {
  // The views point into `path`, which must outlive them. "a//./b/" gives "a" and "b"; ".." is
  // kept.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(separators, start);
    if (end == std::string_view::npos) end = path.size();
    auto part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    // When no separator is left, `end` is the size, so this steps past it and ends the loop.
    start = end + 1;
  }
  return parts;
}

}  // namespace

xstd::SharedString file_url_from_path(std::string_view path) {
  std::string url = "file://";
  // The separator after the colon is required: "C:a.png" is relative to a folder on that drive and
  // has no absolute URL.
  if (path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    // A drive path: "file:///C:/" and the segments.
    url += '/';
    url += path.substr(0, 2);
    auto parts = components(path.substr(2), "\\/");
    for (auto part : parts) {
      url += '/';
      append_segment(url, part);
    }
    // A bare root such as "C:\" has no components, and the loop wrote nothing after the colon.
    if (parts.empty()) url += '/';
    return xstd::SharedString(std::move(url));
  }
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    // A UNC path: the server becomes the host.
    auto parts = components(path.substr(2), "\\/");
    // In "\\?\C:\a.png" the first component is "?", which is no host, so such a path drops to the
    // unchanged form at the end.
    if (!parts.empty() && parts[0] != "?" && parts[0] != "..") {
      url += parts[0];
      for (std::size_t i = 1; i < parts.size(); ++i) {
        url += '/';
        append_segment(url, parts[i]);
      }
      if (parts.size() == 1) url += '/';
      return xstd::SharedString(std::move(url));
    }
  } else if (!path.empty() && path[0] == '/') {
    auto parts = components(path, "/");
    for (auto part : parts) {
      url += '/';
      append_segment(url, part);
    }
    if (parts.empty()) url += '/';
    return xstd::SharedString(std::move(url));
  }
  url += path;
  return xstd::SharedString(std::move(url));
}

xstd::SharedString content_plain_text(const Content& content) {
  if (const auto* text = content.text()) return *text;
  std::string joined;
  bool first = true;
  for (const Part& part : *content.parts()) {
    const auto* text = std::get_if<TextPart>(&part);
    if (!text) continue;
    // A flag, not a test for empty `joined`, so an empty first text still counts: "" and "b" give
    // "\n\nb".
    if (!first) joined += "\n\n";
    joined += text->text.view();
    first = false;
  }
  return xstd::SharedString(std::move(joined));
}

Content content_text_from_string(std::string text) { return Content(xstd::SharedString(std::move(text))); }

std::vector<xstd::SharedString> collect_links(std::string_view text) {
  std::vector<xstd::SharedString> links;
  for (const link_finder::LinkSpan& span : link_finder::find_links(text, {.bare_domains = true, .emails = false})) {
    links.emplace_back(std::string(text.substr(span.start, span.end - span.start)));
  }
  return links;
}

namespace {

// The bytes of the first (up to) 16 base64 characters; stops at the first
// character outside the alphabet.
std::vector<unsigned char> leading_bytes(std::string_view base64) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  std::vector<unsigned char> out;
  std::uint32_t bits = 0;
  int count = 0;
  // 16 characters carry 96 bits, which is 12 bytes: exactly what the WebP test needs, reading four
  // bytes at offset 8.
  for (char c : base64.substr(0, 16)) {
    int v = value_of(c);
    if (v < 0) break;
    // Old bits fall off the top of the unsigned value unharmed, since at most 12 are pending. "iV"
    // is 34 and 21: 34 * 64 + 21 = 2197, and shifted right by 4 that is 0x89, the first PNG byte.
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<unsigned char>((bits >> count) & 0xff));
    }
  }
  return out;
}

}  // namespace

std::string_view image_media_type(std::string_view base64) {
  const std::vector<unsigned char> b = leading_bytes(base64);
  auto starts = [&](std::initializer_list<unsigned char> prefix, std::size_t at = 0) {
    if (b.size() < at + prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  };
  if (starts({ 0x89, 'P', 'N', 'G' })) return "image/png";
  if (starts({ 0xff, 0xd8, 0xff })) return "image/jpeg";
  if (starts({ 'G', 'I', 'F', '8' })) return "image/gif";
  // Other formats share the RIFF container, so the tag at byte 8 decides; bytes 4 to 7 hold a
  // length and are skipped.
  if (starts({ 'R', 'I', 'F', 'F' }) && starts({ 'W', 'E', 'B', 'P' }, 8)) return "image/webp";
  return "image/png";
}

std::string image_data_url(std::string_view base64) {
  std::string url = "data:";
  url += image_media_type(base64);
  url += ";base64,";
  url += base64;
  return url;
}

}  // namespace ai::provider
