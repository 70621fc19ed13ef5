/*
 * Parses, orders and prints versions of the form major.minor.patch-pre+build. parse cuts the text
 * at its first '+' and then its first '-', and hands the pieces to read_identifiers and
 * read_number, which also refuse leading zeros where the comparisons rely on there being none. The
 * ordering goes field by field from major down to the build list, and the first difference
 * decides. Identifiers are kept as text, so a number among them has no upper limit.
 */
#include "xupdate/semantic_version.h"

#include <charconv>

#include <fmt/format.h>

namespace xupdate {

namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  // The loop alone would accept an empty string as a number.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

xstd::Result<std::uint64_t> read_number(std::string_view part, std::string_view what) {
  if (!all_digits(part)) return xstd::error(fmt::format("invalid {} version number", what));
  // "0" passes, "01" does not.
  if (part.size() > 1 && part[0] == '0') return xstd::error(fmt::format("invalid leading zero in {} version number", what));
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // After the digit check only overflow can fail here: 18446744073709551615 still fits, one more
  // does not.
  if (ec != std::errc() || end != part.data() + part.size())
    return xstd::error(fmt::format("value of {} version number exceeds u64::MAX", what));
  return value;
}

xstd::Result<std::vector<std::string>> read_identifiers(std::string_view text, bool numeric_rules, std::string_view what) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    auto dot = text.find('.', start);
    std::string_view id = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches empty text, a dot at either end and two in a row. After a trailing dot, start equals
    // the text's size, where substr still gives an empty piece instead of throwing.
    if (id.empty()) return xstd::error(fmt::format("empty identifier segment in {}", what));
    for (char c : id)
      if (!is_identifier_char(c)) return xstd::error(fmt::format("unexpected character in {}", what));
    if (numeric_rules && all_digits(id) && id.size() > 1 && id[0] == '0')
      return xstd::error(fmt::format("invalid leading zero in {} identifier", what));
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

// Digit strings by value, however long: shorter (without leading zeros) is
// smaller, then digit by digit.
std::strong_ordering compare_digits(std::string_view a, std::string_view b) {
  // "9" is below "10" because it is shorter. This holds only without leading zeros, which
  // read_identifiers ensures for pre-releases and strip_leading_zeros for build metadata.
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

// Byte order, so capitals come before small letters: "RC" is below "beta".
std::strong_ordering compare_ascii(std::string_view a, std::string_view b) { return a.compare(b) <=> 0; }

std::string_view strip_leading_zeros(std::string_view s) {
  std::size_t zeros = 0;
  while (zeros < s.size() && s[zeros] == '0') ++zeros;
  // "0" and "00" both become empty, which makes them equal in value and shorter than any other
  // number.
  return s.substr(zeros);
}

// Precedence of two pre-release identifiers: numbers by value, below words.
std::strong_ordering compare_pre_identifier(std::string_view a, std::string_view b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  if (a_number && b_number) return compare_digits(a, b);
  // So "1" is below "alpha", while two numbers such as "9" and "10" were settled by value above.
  if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return compare_ascii(a, b);
}

// Build identifiers: numbers by value, and equal values by their leading
// zeros (0 < 00 < 1 < 01), below words.
std::strong_ordering compare_build_identifier(std::string_view a, std::string_view b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  if (a_number && b_number) {
    if (auto by_value = compare_digits(strip_leading_zeros(a), strip_leading_zeros(b)); by_value != 0) return by_value;
    // With the length as tie-break, two numbers compare equal only when their text is the same.
    return a.size() <=> b.size();
  }
  if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return compare_ascii(a, b);
}

template <class Compare>
std::strong_ordering compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b, Compare compare) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (auto c = compare(a[i], b[i]); c != 0) return c;
  // When the shared part is equal, the longer list is greater: alpha is below alpha.1.
  return a.size() <=> b.size();
}

}  // namespace

// Build metadata takes part as the last field, which the precedence rules of Semantic Versioning
// leave out: 1.0.0 is below 1.0.0+1 here.
std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release without pre-release identifiers follows its pre-releases.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (auto c = compare_lists(a.pre, b.pre, compare_pre_identifier); c != 0) return c;
  // An empty list is lower than any other, which compare_lists gives too.
  return compare_lists(a.build, b.build, compare_build_identifier);
}

xstd::Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  if (text.empty()) return xstd::error("empty string, expected a semver version");
  SemanticVersion v;
  std::string_view core = text;
  // The '+' is cut off first because build metadata may hold a '-' of its own: 1.0.0+a-b has no
  // pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = TRY(read_identifiers(core.substr(plus + 1), false, "build metadata"));
    core = core.substr(0, plus);
  }
  // Only the first '-' separates, so 1.0.0-rc-1 has the single pre-release identifier rc-1.
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = TRY(read_identifiers(core.substr(dash + 1), true, "pre-release"));
    core = core.substr(0, dash);
  }
  auto first = core.find('.');
  auto second = first == std::string_view::npos ? first : core.find('.', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos || core.find('.', second + 1) != std::string_view::npos)
    return xstd::error("unexpected end of input while parsing version");
  v.major = TRY(read_number(core.substr(0, first), "major"));
  v.minor = TRY(read_number(core.substr(first + 1, second - first - 1), "minor"));
  v.patch = TRY(read_number(core.substr(second + 1), "patch"));
  return v;
}

std::string SemanticVersion::to_string() const {
  // For a parsed version this gives back the same text, since its numbers had no leading zeros and
  // its identifiers were kept as written.
  std::string out = fmt::format("{}.{}.{}", major, minor, patch);
  if (!pre.empty()) out += "-" + fmt::format("{}", fmt::join(pre, "."));
  if (!build.empty()) out += "+" + fmt::format("{}", fmt::join(build, "."));
  return out;
}

}  // namespace xupdate
