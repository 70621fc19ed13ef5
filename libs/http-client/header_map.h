#pragma once
// Header names and values and the ordered multimap that requests and
// responses carry. Names compare without regard to case and keep the case
// they were given; values are byte strings with a flag that marks them as
// sensitive (credentials), which diagnostic forms never show.
//
//   HeaderMap headers;
//   headers.append("Accept", HeaderValue("*/*"));
//   headers.get("accept");  // -> "*/*"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xstd/result.h"

namespace http_client {

// True for a non-empty token of the characters RFC 9110 allows in names.
bool is_valid_header_name(std::string_view name);
// False when a byte is below 32 (other than tab) or is 127.
bool is_valid_header_value(std::string_view value);
bool header_name_equals(std::string_view a, std::string_view b);

class HeaderValue {
 public:
  HeaderValue() = default;
  // Not checked; see `parse` for outside input.
  explicit HeaderValue(std::string bytes, bool sensitive = false)
      : m_bytes(std::move(bytes)), m_sensitive(sensitive) {}
  static xstd::Result<HeaderValue> parse(std::string_view bytes);
  // The "Authorization" value for a bearer token: "Bearer " and the token,
  // marked sensitive.
  static HeaderValue bearer(std::string_view token);

  const std::string& bytes() const { return m_bytes; }
  bool is_sensitive() const { return m_sensitive; }
  void set_sensitive(bool sensitive) { m_sensitive = sensitive; }
  // The value, or "Sensitive" for a sensitive one.
  std::string debug() const;

  friend bool operator==(const HeaderValue& a, const HeaderValue& b) { return a.m_bytes == b.m_bytes; }
  friend bool operator==(const HeaderValue& a, std::string_view b) { return a.m_bytes == b; }

 private:
  std::string m_bytes;
  bool m_sensitive { false };
};

class HeaderMap {
 public:
  using Entry = std::pair<std::string, HeaderValue>;

  // Adds a value after any others of that name.
  void append(std::string name, HeaderValue value);
  // Replaces every value of that name by this one, kept at the first one's place.
  void insert(std::string name, HeaderValue value);
  void remove(std::string_view name);

  bool contains(std::string_view name) const;
  // The first value of that name.
  const HeaderValue* get(std::string_view name) const;
  std::vector<const HeaderValue*> get_all(std::string_view name) const;

  const std::vector<Entry>& entries() const { return m_entries; }
  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

 private:
  std::vector<Entry> m_entries;
};

}  // namespace http_client
