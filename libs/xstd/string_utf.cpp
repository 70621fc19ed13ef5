/*
 * Reads, measures, cuts and repairs UTF-8 text by byte offset. The scans go through decode_char,
 * which accepts any bytes: an ill-formed byte counts as one character of length 1 with the value
 * U+FFFD, so a scan moves forward even over broken text. A real U+FFFD is three bytes long, and
 * that length is what tells the two apart. Grapheme boundaries come from utf8proc, fed with the
 * decoded characters in order.
 */
#include "xstd/string_utf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <utf8proc.h>

namespace xstd::string_utf {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Calls on_cluster(start, end) for every grapheme cluster in order; stops
// early when it returns false.
template <class F>
void for_each_cluster(std::string_view text, F&& on_cluster) {
  std::size_t cluster_start = 0;
  std::size_t offset = 0;
  // utf8proc keeps its context here between pairs, since some breaks depend on more than two
  // characters, such as those between regional indicators that form flags. The scan must therefore
  // see the characters in order.
  utf8proc_int32_t state = 0;
  char32_t previous = 0;
  bool have_previous = false;
  while (offset < text.size()) {
    char32_t c = 0;
    std::size_t length = decode_char(text, offset, c);
    if (have_previous &&
        utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous), static_cast<utf8proc_int32_t>(c), &state)) {
      if (!on_cluster(cluster_start, offset)) return;
      cluster_start = offset;
    }
    previous = c;
    have_previous = true;
    offset += length;
  }
  // A break is only found at the start of the next cluster, so the last one is reported here.
  // Empty text reports none.
  if (have_previous) on_cluster(cluster_start, text.size());
}

}  // namespace

// The offset must be below the text's size, as the first byte is read unchecked. For C3 A9 the
// lead gives 3 and the second byte 0x29, so the value is 3 * 64 + 41 = 0xE9.
std::size_t decode_char(std::string_view text, std::size_t offset, char32_t& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t remaining = text.size() - offset;
  unsigned char b0 = bytes[offset];
  // Set in advance, so that each early return of 1 below reports an ill-formed byte.
  out = kReplacement;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // no overlong forms
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  if (remaining < length) return 1;
  if (bytes[offset + 1] < low || bytes[offset + 1] > high) return 1;
  value = (value << 6) | (bytes[offset + 1] & 0x3F);
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(bytes[offset + i])) return 1;
    value = (value << 6) | (bytes[offset + i] & 0x3F);
  }
  out = value;
  return length;
}

// The offset must be above 0. Steps back over at most three continuation bytes to a possible lead
// byte, then decodes forward from there.
std::size_t decode_char_before(std::string_view text, std::size_t offset, char32_t& out) {
  std::size_t start = offset - 1;
  for (std::size_t back = 0; start > 0 && back < 3 && is_continuation(static_cast<unsigned char>(text[start])); ++back)
    --start;
  const std::size_t length = decode_char(text, start, out);
  // The character must end exactly at the offset. In "a" followed by a stray 0x80, offset 2 leads
  // back to "a", which ends at 1, so the stray byte is reported alone as U+FFFD.
  if (start + length == offset) return length;
  out = kReplacement;
  return 1;
}

// Writes the shortest form: U+20AC becomes E2 82 AC. The value is not checked, so surrogates and
// values above U+10FFFF must be kept out by the caller.
void append_char(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Returns how many bytes to keep when the text may end in the middle of a character. For "a" E2
// 82, the lead two bytes from the end announces 3, so 1 byte is kept. Only the lead's announced
// length is looked at; the text is not validated.
std::size_t without_cut_char(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto byte = static_cast<unsigned char>(text[n - back]);
    if (is_continuation(byte)) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

// Scans from the start of the text, because a break can depend on what comes before the offset. An
// offset inside a cluster gives that cluster's end; one at or past the end gives the text's size.
std::size_t next_grapheme_boundary(std::string_view text, std::size_t offset) {
  std::size_t result = text.size();
  for_each_cluster(text, [&](std::size_t, std::size_t end) {
    if (end > offset) {
      result = end;
      return false;
    }
    return true;
  });
  return result;
}

// Keeps the last cluster start below the offset, so an offset inside a cluster gives that
// cluster's own start, and 0 gives 0.
std::size_t prev_grapheme_boundary(std::string_view text, std::size_t offset) {
  std::size_t result = 0;
  for_each_cluster(text, [&](std::size_t start, std::size_t) {
    if (start >= offset) return false;
    result = start;
    return true;
  });
  return result;
}

// An offset inside a character counts the whole character, and one past the end gives the full
// length. Characters above U+FFFF take two units, a surrogate pair.
std::size_t utf8_to_utf16_offset(std::string_view text, std::size_t utf8_offset) {
  std::size_t bytes = 0, units = 0;
  while (bytes < text.size()) {
    if (bytes >= utf8_offset) return units;
    char32_t c = 0;
    bytes += decode_char(text, bytes, c);
    units += c > 0xFFFF ? 2 : 1;
  }
  return units;
}

// An offset between the halves of a surrogate pair moves to the character's end: in "a", U+1F600,
// "b", unit 2 gives byte 5.
std::size_t utf16_to_utf8_offset(std::string_view text, std::size_t utf16_offset) {
  std::size_t bytes = 0, units = 0;
  while (bytes < text.size()) {
    if (units >= utf16_offset) return bytes;
    char32_t c = 0;
    bytes += decode_char(text, bytes, c);
    units += c > 0xFFFF ? 2 : 1;
  }
  return bytes;
}

OffsetRange utf8_to_utf16_range(std::string_view text, OffsetRange range) {
  return { utf8_to_utf16_offset(text, range.start), utf8_to_utf16_offset(text, range.end) };
}

OffsetRange utf16_to_utf8_range(std::string_view text, OffsetRange range) {
  return { utf16_to_utf8_offset(text, range.start), utf16_to_utf8_offset(text, range.end) };
}

namespace {
// Moves an offset inside a character back to its first byte. A lead byte is
// at most three bytes back; stray continuation bytes are characters of
// their own.
std::size_t floor_char_boundary(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  if (!is_continuation(static_cast<unsigned char>(text[offset]))) return offset;
  for (std::size_t back = 1; back <= 3 && back <= offset; ++back) {
    std::size_t lead = offset - back;
    if (is_continuation(static_cast<unsigned char>(text[lead]))) continue;
    char32_t c = 0;
    // Only a character that really reaches past the offset moves it. A stray continuation byte
    // after "a" keeps its own offset.
    return lead + decode_char(text, lead, c) > offset ? lead : offset;
  }
  return offset;
}
}  // namespace

// Both ends round down, so a character cut by the end is left out and one cut by the start is
// included. In "aéb", bytes 2 to 3 give "é", while bytes 1 to 2 give nothing.
std::string_view slice_char_boundaries(std::string_view text, std::size_t start, std::size_t end) {
  start = std::min(start, text.size());
  if (end < start) return {};
  start = floor_char_boundary(text, start);
  end = floor_char_boundary(text, std::min(end, text.size()));
  return text.substr(start, end - start);
}

// The dots come on top of the limit: "hello" cut to 3 becomes "hel...", six characters. Text of
// exactly max_chars characters comes back unchanged. Characters are code points here, so a
// grapheme cluster may be split.
std::string truncate_chars_ellipsis(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  std::size_t cut = text.size();  // byte offset after the max_chars-th character
  for (std::size_t offset = 0; offset < text.size();) {
    if (chars == max_chars) cut = offset;
    char32_t c = 0;
    offset += decode_char(text, offset, c);
    ++chars;
  }
  if (chars <= max_chars) return std::string(text);
  std::string result;
  result.reserve(std::min(max_chars, (text.size() + 3) / 4) + 3);
  result.append(text.substr(0, cut));
  result.append("...");
  return result;
}

bool is_valid_utf8(std::string_view text) {
  // Most text is ASCII: eight bytes at a time while no high bit is set.
  std::size_t ascii = 0;
  for (; ascii + 8 <= text.size(); ascii += 8) {
    std::uint64_t word = 0;
    // memcpy reads the word from any address without alignment trouble. Byte order does not
    // matter, as the mask tests the same bit in each byte.
    std::memcpy(&word, text.data() + ascii, 8);
    if (word & 0x8080808080808080ull) break;
  }
  // Takes over at the first word with a high bit, or at the last bytes that do not fill a word.
  for (std::size_t offset = ascii; offset < text.size();) {
    if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
      continue;
    }
    char32_t c = 0;
    std::size_t length = decode_char(text, offset, c);
    if (c == kReplacement && length == 1) return false;
    offset += length;
  }
  return true;
}

// Each ill-formed byte grows to three, so offsets into the original no longer hold after the first
// one. A cut-off E2 82 becomes two replacement characters.
std::string to_valid_utf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    char32_t c = 0;
    std::size_t length = decode_char(text, offset, c);
    if (c == kReplacement && length == 1)
      result.append("\xEF\xBF\xBD");
    else
      result.append(text.substr(offset, length));
    offset += length;
  }
  return result;
}

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view trim_ascii_white_space(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  const std::size_t start = text.find_first_not_of(kBlanks);
  // Past this check a non-blank character exists, so the search from the end must find one too.
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    char32_t c;
    std::size_t length = decode_char(text, start, c);
    if (!is_white_space(c)) break;
    start += length;
  }
  std::size_t end = text.size();
  // Stopping at start keeps this pass off the blanks already removed, and text made only of blanks
  // ends up empty.
  while (end > start) {
    // Step back to the first byte of the last character.
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    char32_t c;
    std::size_t length = decode_char(text, begin, c);
    // If the decoded character does not reach end, the last byte is a stray one and stays, even
    // when a blank precedes it.
    if (begin + length != end || !is_white_space(c)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

namespace {

// Covers the C0 and C1 controls, DEL, and the bidirectional embedding, override and isolate
// controls, which can reorder the text around them on display.
bool hidden_in_names(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

// Hidden characters vanish without a space in their place, so "a\nb" becomes "ab". Ill-formed
// bytes stay visible as U+FFFD.
std::string clean_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = decode_char(text, i, c);
    if (is_ill_formed(c, length)) append_char(out, 0xFFFD);
    else if (!hidden_in_names(c)) out.append(text.substr(i, length));
    i += length;
  }
  // Trimming comes last because dropping a control can expose a blank at either end. The view
  // points into out, so it is copied before out is destroyed.
  return std::string(trim_white_space(out));
}

}  // namespace xstd::string_utf
