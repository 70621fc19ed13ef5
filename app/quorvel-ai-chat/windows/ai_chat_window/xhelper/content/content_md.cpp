/*
 * Turns message content into markdown for display, or into text for speech. Plain text passes
 * through unchanged, while a part list is joined in order: text as paragraphs, files as HTML tags
 * classed by role, links as markdown links. A link is labelled with the title found in its page,
 * or else with its URL; the label is decoded first and then shortened. Speech uses the same path
 * with the files left out.
 */
#include "windows/ai_chat_window/xhelper/content/content_md.h"

#include <re2/re2.h>

#include <fmt/format.h>

#include "ai/provider/util.h"
#include "markdown/xhelper/entities.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"
#include "xstd/overloaded.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::content {

namespace {

using models::message::MessageRole;

// Counted in decoded characters, not bytes, and without the dots added after a cut.
constexpr std::size_t kMaxLabelChars = 50;

// The head of a page: from "<head" up to "</head>", when both are there in
// that order.
std::optional<std::string_view> page_head(std::string_view page) {
  const std::size_t open = page.find("<head");
  const std::size_t close = page.find("</head>");
  // Also refuses a closing tag that comes before the opening one, where the length below would
  // wrap around.
  if (open == std::string_view::npos || close == std::string_view::npos || open >= close) return std::nullopt;
  // The closing tag itself is left out. The result is a view into the page, so the page must
  // outlive it.
  return page.substr(open, close - open);
}

// The text of the head's title element. The greedy part of the expression
// runs on to the last ">" still followed by a closing tag, so with two
// titles it is the last one's text.
std::optional<std::string_view> head_title(std::string_view head) {
  // NOTE: bytes, not characters: a page is not always valid UTF-8, and the
  // tags matched are ASCII.
  static const RE2 kTitle = [] {
    // The expression is static, so it is compiled once, on first use.
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    return RE2("(?is)<title.*>(.*?)</title>", options);
  }();
  re2::StringPiece title;
  if (!RE2::PartialMatch(re2::StringPiece(head.data(), head.size()), kTitle, &title)) return std::nullopt;
  // Still a view into the caller's page, trimmed but not copied; its character references are
  // decoded later, in link_content_md.
  return xstd::string_utf::trim_white_space(std::string_view(title.data(), title.size()));
}

// The first `max_chars` characters and "..." when the text is longer.
std::string cut_label(std::string_view label) {
  std::size_t at = 0;
  std::size_t chars = 0;
  while (at < label.size() && chars < kMaxLabelChars) {
    char32_t c;
    // Moves by the bytes of a whole character, so the cut never falls inside one.
    at += xstd::string_utf::decode_char(label, at, c);
    ++chars;
  }
  // Reaching the end means everything fitted: 50 characters come back unchanged, 51 become the
  // first 50 and "...".
  if (at >= label.size()) return std::string(label);
  return std::string(label.substr(0, at)) + "...";
}

// The range up to 0x10FFFF without the surrogates 0xD800 to 0xDFFF, which have no UTF-8 form.
bool is_scalar_value(std::uint64_t value) { return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

// "&#…;" at `pos`: the index after it and its character, when it names one.
std::size_t scan_numeric(std::string_view text, std::size_t pos, std::string& out) {
  // Skips "&#". For "&#x41;" at 0 the digits start at 3, the value is 4 * 16 + 1 = 65, "A" is
  // appended and 6 is returned.
  std::size_t i = pos + 2;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const std::size_t digits = i;
  std::uint64_t value = 0;
  bool too_large = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    if (value > 0x10FFFF) too_large = true;
    // Pins the value just past the limit, so a long run of digits can't overflow it and wrap back
    // into range.
    if (too_large) value = 0x110000;
  }
  // No digits, no semicolon, zero or a value that is no character: 0 is returned with out
  // untouched. A match never returns 0, as its end lies beyond pos.
  if (i == digits || i >= text.size() || text[i] != ';' || too_large || value == 0 || !is_scalar_value(value)) return 0;
  xstd::string_utf::append_char(out, static_cast<char32_t>(value));
  return i + 1;
}

void append_file(std::string& out, const ai::File& file, MessageRole role) {
  XLOG_DEBUG(kContentMdTarget, "file={}", xjson::to_debug(file));
  // A file without a name gets an empty attribute.
  const std::string_view name = file.name ? file.name->view() : std::string_view();
  const std::string_view klass = content_class(role);
  switch (file.file_type) {
    case ai::FileType::Pdf:
      fmt::format_to(std::back_inserter(out), "<embed name=\"{}\" src=\"{}\" class=\"{}\" />\n", name,
                     ai::provider::file_url_from_path(file.path.view()).view(), klass);
      break;
    case ai::FileType::Jpg:
    case ai::FileType::Png:
    case ai::FileType::Webp:
      fmt::format_to(std::back_inserter(out), "<img title=\"{}\" src=\"{}\" class=\"{}\" />\n\n", name,
                     ai::provider::file_url_from_path(file.path.view()).view(), klass);
      break;
    case ai::FileType::Mp4:
      fmt::format_to(std::back_inserter(out), "<video title=\"{}\" src=\"{}\" class=\"{}\" />\n", name,
                     ai::provider::file_url_from_path(file.path.view()).view(), klass);
      break;
    case ai::FileType::Wav:
    // These types add nothing to the markdown. They are listed rather than left to a default, so a
    // compiler can warn about a new type without a case.
    case ai::FileType::Txt:
    case ai::FileType::Unknown: break;
  }
}

// The markdown of a part list; files only when `with_files`.
std::string parts_md(const std::vector<ai::Part>& parts, MessageRole role, bool with_files) {
  std::string out;
  for (const ai::Part& part : parts) {
    // Part kinds without a handler of their own fall to the generic one and are skipped. The cast
    // hands std::visit the variant that Part derives from.
    std::visit(xstd::Overloaded {
                   [&](const ai::TextPart& p) {
                     out += p.text.view();
                     out += "\n\n";
                   },
                   [&](const ai::FilePart& p) {
                     if (with_files) append_file(out, p.file, role);
                   },
                   [&](const ai::LinkPart& p) { out += link_content_md(p.link); },
                   [](const auto&) {},
               },
               static_cast<const ai::Part::variant&>(part));
  }
  return out;
}

}  // namespace

std::string_view content_class(MessageRole role) {
  return role == MessageRole::Assistant ? "assistant-content" : "user-content";
}

std::string decode_character_references(std::string_view text) {
  // The common case without an ampersand skips the scan.
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      // Bytes are copied one by one, which leaves multi-byte characters intact.
      out.push_back(text[i++]);
      continue;
    }
    // Both scanners append the decoded text themselves and return the index after the reference,
    // with 0 for no match.
    std::size_t end = 0;
    if (i + 1 < text.size() && text[i + 1] == '#')
      end = scan_numeric(text, i, out);
    else
      end = markdown::xhelper::scan_entity(text, i, out);
    if (end) {
      i = end;
    } else {
      // An ampersand that starts no reference is kept, and scanning goes on right after it.
      // Decoded output isn't scanned again: "&#38;#65;" becomes "&#65;", not "A".
      out.push_back('&');
      ++i;
    }
  }
  return out;
}

std::string link_content_md(const ai::Link& link) {
  std::optional<std::string_view> title;
  if (auto head = page_head(link.content.view())) title = head_title(*head);
  // Decoding comes before the cut, so a reference counts as one character and can't be split. Only
  // the label is changed; the link's target below stays the full URL.
  const std::string label = cut_label(decode_character_references(title ? *title : link.url.view()));
  return fmt::format("[{}]({})\n", label, link.url.view());
}

xstd::SharedString content_md(MessageRole role, const ai::Content& content) {
  // Content is either a text or a part list, so without a text the parts can be dereferenced
  // below.
  if (const xstd::SharedString* text = content.text()) return *text;
  return xstd::SharedString(parts_md(*content.parts(), role, true));
}

xstd::SharedString content_speech_text(const ai::Content& content) {
  if (const xstd::SharedString* text = content.text()) return *text;
  // The role has no effect here: it only sets the class of file tags, and files are left out.
  // Links stay in.
  return xstd::SharedString(parts_md(*content.parts(), MessageRole::User, false));
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::content
