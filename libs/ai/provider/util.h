#pragma once
// Small pure helpers that the request builders, the media requests and the
// conversation engine share. None keeps state; call them from any thread.

#include <string>
#include <string_view>
#include <vector>

#include "ai/message_content.h"
#include "xstd/shared_string.h"

namespace ai::provider {

// The plain text of a message: a text content as it is; for a list of parts
// the texts of its text parts, in order, joined by "\n\n" (every other part
// is skipped; no text part gives the empty text).
xstd::SharedString content_plain_text(const Content& content);

// A text content holding `text`.
Content content_text_from_string(std::string text);

// The file URL of an absolute path, every segment percent-encoded:
//   "/home/me/My Files/a.png"  -> "file:///home/me/My%20Files/a.png"
//   "C:\Users\me\a.png"        -> "file:///C:/Users/me/a.png"
//   "\\server\share\a.png"     -> "file://server/share/a.png"
// A path that makes no such URL (a relative one) gives "file://" and the path
// exactly as passed.
xstd::SharedString file_url_from_path(std::string_view path);

// Every web link in `text`, in order, each the exact text as written: URLs
// with a scheme and domain names without one ("example.org/foo"); never
// e-mail addresses. Trailing sentence punctuation is not part of a link.
std::vector<xstd::SharedString> collect_links(std::string_view text);

// The media type of a base64 image, told from its first bytes (PNG, JPEG,
// GIF, WebP); "image/png" when they match none.
std::string_view image_media_type(std::string_view base64);

// "data:<media type>;base64,<data>" for a base64 image.
std::string image_data_url(std::string_view base64);

}  // namespace ai::provider
