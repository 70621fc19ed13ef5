/*
 * Checks a typed URL from left to right and returns at the first rule that fails; no parsed URL is
 * built. check_absolute_url cleans the text, takes the scheme and cuts out the authority,
 * check_authority splits that into host and port, and check_host picks the IPv6, opaque, IPv4 or
 * domain rules. Whether the scheme is special is decided once and passed down, because it changes
 * which slashes count, whether an empty host passes and which characters a host may hold.
 */
#include "ai/provider/xurl/absolute_url.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ai::provider::xurl {

namespace {

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_hex(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares exactly, so the scheme must already be in lower case; "HTTP" would get the looser rules
// of the other schemes.
bool special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" || scheme == "file";
}

// The code points no host may hold; a domain may not hold "%" either, nor
// C0 controls or U+007F.
bool forbidden_host(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>': case '?':
    case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default: return false;
  }
}
bool forbidden_domain(unsigned char c) { return forbidden_host(c) || c <= 0x1f || c == '%' || c == 0x7f; }

// Decodes once and leaves a "%" without two hex digits after it as it stands. check_host then
// refuses any "%" that remains, so both "a%zz" and "a%2541" (which becomes "a%41") fail.
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && ascii_hex(text[i + 1]) && ascii_hex(text[i + 2])) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Gives at least one part even for empty text, so callers may use back() unchecked. Empty parts
// are kept: "1..2" gives "1", "" and "2". The parts point into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// An IPv4 number ("0x" hexadecimal, a leading "0" octal, else decimal);
// none when it is not one.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  // Only a bare "0x" gets here empty, and it counts as zero; the octal prefix is taken off only
  // when a character follows it.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = -1;
    if (ascii_digit(c)) digit = c - '0';
    else if (radix == 16 && ascii_hex(c)) digit = lower(c) - 'a' + 10;
    // A digit too large for the radix makes the whole part no number: "08" is read as octal and
    // fails.
    if (digit < 0 || digit >= radix) return std::nullopt;
    // The cap on the next line also keeps this from wrapping, since a value below 2^40 times 16
    // fits in 64 bits.
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (value > 0xffffffffffULL) value = 0xffffffffffULL;  // large enough to fail every check
  }
  return value;
}

// The standard's "ends in a number": the last label (after one trailing
// dot) is all digits or an IPv4 number.
bool ends_in_number(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  // All digits are enough, even when they form no valid number: "1.09" goes on to check_ipv4 and
  // fails there on the octal 9 instead of passing as a domain.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return ipv4_number(last).has_value();
}

xstd::Result<void> check_ipv4(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return xstd::error("invalid IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return xstd::error("invalid IPv4 address");
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return xstd::error("invalid IPv4 address");
  }
  std::uint64_t limit = 1;
  for (std::size_t i = numbers.size(); i <= 4; ++i) limit *= 256;
  if (numbers.back() >= limit) return xstd::error("invalid IPv4 address");
  return xstd::ok();
}

xstd::Result<void> check_ipv6(std::string_view text) {
  // Eight groups of up to four hex digits, one "::" standing for a run of
  // zero groups, optionally ending in a dotted IPv4 address.
  int groups = 0;
  bool compressed = false;
  std::size_t i = 0;
  if (text.substr(0, 2) == "::") {
    compressed = true;
    i = 2;
  } else if (!text.empty() && text[0] == ':') {
    return xstd::error("invalid IPv6 address");
  }
  while (i < text.size()) {
    if (groups == 8) return xstd::error("invalid IPv6 address");
    if (text[i] == ':') {
      if (compressed) return xstd::error("invalid IPv6 address");
      compressed = true;
      ++i;
      continue;
    }
    std::size_t digits = 0;
    while (i + digits < text.size() && digits < 4 && ascii_hex(text[i + digits])) ++digits;
    if (i + digits < text.size() && text[i + digits] == '.') {
      if (groups > 6) return xstd::error("invalid IPv6 address");
      std::string_view rest = text.substr(i);
      auto parts = split(rest, '.');
      if (parts.size() != 4) return xstd::error("invalid IPv6 address");
      for (auto part : parts) {
        // Stricter than ipv4_number: plain decimal with no leading zero. The length and digit
        // tests come first, so std::stoi gets one to three digits and cannot throw.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string_view::npos ||
            (part.size() > 1 && part[0] == '0') || std::stoi(std::string(part)) > 255) {
          return xstd::error("invalid IPv6 address");
        }
      }
      groups += 2;
      i = text.size();
      break;
    }
    if (digits == 0) return xstd::error("invalid IPv6 address");
    i += digits;
    ++groups;
    if (i < text.size()) {
      if (text[i] != ':') return xstd::error("invalid IPv6 address");
      ++i;
      // A single colon must lead to something: "1:" fails here, while "1::" goes on to the test
      // below.
      if (i == text.size()) return xstd::error("invalid IPv6 address");
      if (text[i] == ':') {
        if (compressed) return xstd::error("invalid IPv6 address");
        compressed = true;
        ++i;
      }
    }
  }
  // "::" must stand for at least one group, so at most seven may be written beside it:
  // "1:2:3:4:5:6:7::" passes. Empty brackets have no group and no "::", and fail.
  if (compressed ? groups > 7 : groups != 8) return xstd::error("invalid IPv6 address");
  return xstd::ok();
}

xstd::Result<void> check_host(std::string_view host, bool is_special) {
  if (!host.empty() && host.front() == '[') {
    // A host of just "[" fails here too, which keeps size() - 2 below from wrapping.
    if (host.back() != ']') return xstd::error("invalid IPv6 address");
    return check_ipv6(host.substr(1, host.size() - 2));
  }
  // An opaque host is neither decoded nor put in lower case, and "%" may stay in it.
  if (!is_special) {
    for (unsigned char c : host) {
      if (forbidden_host(c)) return xstd::error("invalid host: a forbidden code point");
    }
    return xstd::ok();
  }
  if (host.empty()) return xstd::error("empty host");
  // NOTE: domains are checked for what the standard forbids in them; the
  // mapping of non-ASCII labels to punycode is not done here, so such a
  // label passes as long as it holds no forbidden code point.
  std::string domain = percent_decode(host);
  for (char& c : domain) c = lower(c);
  // Runs on the decoded text, so an escaped delimiter is caught as well: "a%2Fb" becomes "a/b" and
  // fails.
  for (unsigned char c : domain) {
    if (forbidden_domain(c)) return xstd::error("invalid host: a forbidden code point");
  }
  if (domain.empty()) return xstd::error("empty host");
  if (ends_in_number(domain)) return check_ipv4(domain);
  return xstd::ok();
}

xstd::Result<void> check_port(std::string_view port) {
  if (port.empty()) return xstd::ok();
  if (port.find_first_not_of("0123456789") != std::string_view::npos) return xstd::error("invalid port");
  // Leading zeros go before the length test, so "0000443" is port 443. At most five digits then
  // reach std::stoul, which cannot overflow.
  std::size_t first = port.find_first_not_of('0');
  std::string_view digits = first == std::string_view::npos ? std::string_view("0") : port.substr(first);
  if (digits.size() > 5 || std::stoul(std::string(digits)) > 65535) return xstd::error("port out of range");
  return xstd::ok();
}

// The authority up to the path, query or fragment: credentials before the
// last "@", then host and port.
xstd::Result<void> check_authority(std::string_view authority, bool is_special, bool is_file) {
  // Credentials must go before the search for a port, or the colon in "u:p@host" would be taken
  // for the port's.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    if (is_file) return xstd::error("invalid credentials");
    authority.remove_prefix(at + 1);
    if (authority.empty()) return xstd::error("invalid credentials");
  }
  std::string_view host = authority;
  std::string_view port;
  bool in_brackets = false;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[') in_brackets = true;
    if (authority[i] == ']') in_brackets = false;
    // Colons inside brackets belong to the IPv6 address: "[::1]:8080" gives the host "[::1]" and
    // the port "8080".
    if (authority[i] == ':' && !in_brackets) {
      host = authority.substr(0, i);
      port = authority.substr(i + 1);
      break;
    }
  }
  if (is_file) {
    if (!port.empty() || host.size() != authority.size()) return xstd::error("invalid port");
    if (host.empty()) return xstd::ok();
  } else if (host.empty() && (is_special || !port.empty())) {
    return xstd::error("empty host");
  }
  if (auto checked = check_host(host, is_special); !checked) return checked;
  return check_port(port);
}

}  // namespace

xstd::Result<void> check_absolute_url(std::string_view input) {
  // Leading and trailing C0 controls and blanks go; tabs and newlines
  // anywhere are dropped.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string text;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  }
  if (text.empty() || !ascii_alpha(text[0])) return xstd::error("relative URL without a base");
  std::size_t colon = 1;
  while (colon < text.size() && (ascii_alpha(text[colon]) || ascii_digit(text[colon]) || text[colon] == '+' ||
                                 text[colon] == '-' || text[colon] == '.')) {
    ++colon;
  }
  if (colon >= text.size() || text[colon] != ':') return xstd::error("relative URL without a base");
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) scheme.push_back(lower(text[i]));
  std::string_view rest = std::string_view(text).substr(colon + 1);
  const bool is_special = special(scheme);
  const bool is_file = scheme == "file";
  if (is_special) {
    // Any run of slashes (and backslashes) before the authority.
    std::size_t skip = 0;
    while (skip < rest.size() && (rest[skip] == '/' || rest[skip] == '\\')) ++skip;
    if (is_file) {
      if (skip < 2) return xstd::ok();  // a path, no host
      rest.remove_prefix(2);
      if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) return xstd::ok();
    } else {
      rest.remove_prefix(skip);
    }
    const std::size_t end = rest.find_first_of("/\\?#");
    return check_authority(rest.substr(0, end), true, is_file);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    // Unlike above, a backslash does not end the authority; left in the host, it is refused by
    // check_host.
    const std::size_t end = rest.find_first_of("/?#");
    return check_authority(rest.substr(0, end), false, false);
  }
  // An opaque path: anything goes.
  return xstd::ok();
}

}  // namespace ai::provider::xurl
