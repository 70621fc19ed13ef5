#pragma once
// Offset conversions and character-level helpers over UTF-8 text: grapheme
// steps for cursor moves, UTF-8 <-> UTF-16 offsets for the platform's text
// input, slicing on character boundaries and shortening with an ellipsis.
//
//   std::string_view text = "ae\u0301b";
//   string_utf::next_grapheme_boundary(text, 1);  // 4: "e" and its accent
//   string_utf::utf8_to_utf16_offset(text, 4);    // 3
//
// Offsets are byte offsets into the UTF-8 text unless a name says UTF-16.
// Every function is pure. Bytes that are not valid UTF-8 count as one
// character each (one byte, one UTF-16 unit), so nothing here ever fails.

#include <cstddef>
#include <string>
#include <string_view>

namespace xstd::string_utf {

struct OffsetRange {
  std::size_t start { 0 };
  std::size_t end { 0 };
  friend bool operator==(const OffsetRange&, const OffsetRange&) = default;
};

// The end of the first extended grapheme cluster that ends after `offset`,
// or the text length when none does.
std::size_t next_grapheme_boundary(std::string_view text, std::size_t offset);
// The start of the last grapheme cluster that begins before `offset`, or 0.
std::size_t prev_grapheme_boundary(std::string_view text, std::size_t offset);

// An offset inside a character counts that whole character; offsets past the
// end give the full length in the other unit.
std::size_t utf8_to_utf16_offset(std::string_view text, std::size_t utf8_offset);
std::size_t utf16_to_utf8_offset(std::string_view text, std::size_t utf16_offset);
OffsetRange utf8_to_utf16_range(std::string_view text, OffsetRange utf8_range);
OffsetRange utf16_to_utf8_range(std::string_view text, OffsetRange utf16_range);

// The text between start and end after clamping both to the length and moving
// each back onto a character boundary; empty when end comes before start.
std::string_view slice_char_boundaries(std::string_view text, std::size_t start, std::size_t end);

// The text itself when it has at most `max_chars` characters, else its first
// `max_chars` characters followed by "...".
std::string truncate_chars_ellipsis(std::string_view text, std::size_t max_chars);

// True when every byte belongs to a well-formed UTF-8 sequence (no overlong
// forms, no surrogates, nothing above U+10FFFF). The empty text is valid.
bool is_valid_utf8(std::string_view text);

// A copy in which every ill-formed sequence is replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// Decodes the character at `offset`. Returns its byte length (1 to 4) and
// stores the scalar value; an ill-formed byte gives length 1 and U+FFFD.
std::size_t decode_char(std::string_view text, std::size_t offset, char32_t& out);
// True when decode_char gave `c` and `length` for a byte that begins no
// well-formed character (a real U+FFFD is three bytes long).
constexpr bool is_ill_formed(char32_t c, std::size_t length) { return c == 0xFFFD && length == 1; }
// Decodes the character that ends at `offset` (above 0), as decode_char
// would from its first byte; bytes that end no well-formed character there
// give length 1 and U+FFFD.
std::size_t decode_char_before(std::string_view text, std::size_t offset, char32_t& out);
// Appends the UTF-8 form of `c` (below 0x110000).
void append_char(std::string& out, char32_t c);
// The length of `text` without a character that its end cuts short: when
// the last one to three bytes begin a longer character, the length before
// them; otherwise the whole length.
std::size_t without_cut_char(std::string_view text);

// `text` without the Unicode white space (the White_Space property: blanks,
// tabs, line breaks, no-break and ideographic spaces, ...) at both ends.
std::string_view trim_white_space(std::string_view text);
// A name from outside (a conversation's title, a model's or a file's name)
// as it is stored and shown: without control characters (C0, DEL, C1) and
// the bidirectional embeddings, overrides and isolates (U+202A to U+202E,
// U+2066 to U+2069), which show as boxes or turn the text around, then
// without white space at both ends; an ill-formed byte becomes U+FFFD.
std::string clean_name(std::string_view text);

// `text` without the ASCII blanks (space, tab, line feed, carriage return,
// vertical tab, form feed) at both ends, as protocols and file formats
// delimit their fields.
std::string_view trim_ascii_white_space(std::string_view text);

}  // namespace xstd::string_utf
