#pragma once
// Scanners for the inline constructs that block parsing needs too: link
// labels, destinations and titles, autolinks and raw HTML tags. Each takes the
// text and a start index and returns the index just past the construct, or
// npos when none starts there. None reads past the end of its text.

#include <cstddef>
#include <string_view>

namespace markdown::xhelper {

inline constexpr std::size_t npos = std::string_view::npos;

// Spaces and tabs, then at most one line ending, then spaces and tabs.
std::size_t skip_spaces_one_newline(std::string_view s, std::size_t pos);

// text[pos] == '['. A label of at most 999 characters with no unescaped
// brackets and at least one non-whitespace character.
std::size_t scan_link_label(std::string_view s, std::size_t pos);

// A link destination: <...> or a run without spaces and controls whose
// parentheses balance (to 32 levels). `content_*` receive its text, without
// angle brackets. An empty <> is a valid destination; an empty run is not.
// `has_escapes`, when given, learns whether a run holds "\\" or "&" (an
// angle-bracket form always answers true).
std::size_t scan_link_destination(std::string_view s, std::size_t pos, std::size_t& content_start,
                                  std::size_t& content_end, bool* has_escapes = nullptr);

// A title in "...", '...' or (...); `content_*` receive its text.
std::size_t scan_link_title(std::string_view s, std::size_t pos, std::size_t& content_start,
                            std::size_t& content_end);

// text[pos] == '<'. An URI or e-mail autolink, with its closing '>'.
std::size_t scan_autolink(std::string_view s, std::size_t pos, bool& email);

// Remembers searches for closing sequences that found nothing, so that a run
// of unclosed comments is scanned once, not once per opener.
struct HtmlScanMemo {
  std::size_t no_comment_end_after { npos };
  std::size_t no_pi_end_after { npos };
  std::size_t no_cdata_end_after { npos };
  std::size_t no_decl_end_after { npos };
};

// text[pos] == '<'. Open and closing tags, comments, processing
// instructions, declarations and CDATA sections.
std::size_t scan_inline_html(std::string_view s, std::size_t pos, HtmlScanMemo& memo);
// Open tag / closing tag only (HTML block start condition 7).
std::size_t scan_open_tag(std::string_view s, std::size_t pos);
std::size_t scan_closing_tag(std::string_view s, std::size_t pos);

}  // namespace markdown::xhelper
