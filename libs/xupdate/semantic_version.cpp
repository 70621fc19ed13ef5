#include "xupdate/semantic_version.h"

#include <charconv>

#include <fmt/format.h>

namespace xupdate {

namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

xstd::Result<std::uint64_t> read_number(std::string_view part, std::string_view what) {
  if (!all_digits(part)) return xstd::error(fmt::format("invalid {} version number", what));
  if (part.size() > 1 && part[0] == '0') return xstd::error(fmt::format("invalid leading zero in {} version number", what));
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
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

}  // namespace

xstd::Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  if (text.empty()) return xstd::error("empty string, expected a semver version");
  SemanticVersion v;
  std::string_view core = text;
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = TRY(read_identifiers(core.substr(plus + 1), false, "build metadata"));
    core = core.substr(0, plus);
  }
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
  std::string out = fmt::format("{}.{}.{}", major, minor, patch);
  if (!pre.empty()) out += "-" + fmt::format("{}", fmt::join(pre, "."));
  if (!build.empty()) out += "+" + fmt::format("{}", fmt::join(build, "."));
  return out;
}

}  // namespace xupdate
