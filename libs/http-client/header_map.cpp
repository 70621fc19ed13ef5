/*
 * Keeps headers in a plain vector in the order they were added and finds them by a linear scan
 * that ignores ASCII case. The map itself checks neither names nor values when it stores them; the
 * validity functions are separate, and callers such as RequestBuilder run them first.
 */
#include "http-client/header_map.h"

#include <algorithm>

namespace http_client {
namespace {

bool is_tchar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_valid_header_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), is_tchar);
}

bool is_valid_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    // Where char is signed, bytes from 128 up would be negative and fail the test for control
    // characters; the cast lets them through.
    auto b = static_cast<unsigned char>(c);
    return (b < 32 && b != '\t') || b == 127;
  });
}

bool header_name_equals(std::string_view a, std::string_view b) {
  // Sizes are compared first, so the three-iterator std::equal cannot run past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

HeaderValue HeaderValue::bearer(std::string_view token) {
  return HeaderValue(std::string("Bearer ").append(token), true);
}

xstd::Result<HeaderValue> HeaderValue::parse(std::string_view bytes) {
  if (!is_valid_header_value(bytes)) return xstd::error("failed to parse header value");
  return HeaderValue(std::string(bytes));
}

std::string HeaderValue::debug() const { return m_sensitive ? std::string("Sensitive") : m_bytes; }

void HeaderMap::append(std::string name, HeaderValue value) { m_entries.emplace_back(std::move(name), std::move(value)); }

void HeaderMap::insert(std::string name, HeaderValue value) {
  auto first = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return header_name_equals(e.first, name); });
  if (first == m_entries.end()) {
    append(std::move(name), std::move(value));
    return;
  }
  first->first = std::move(name);
  first->second = std::move(value);
  // An index is kept because name has been moved from by now, so the later duplicates are compared
  // with the stored entry. The scan starts one past it, which keeps that entry in place while
  // others shift. Inserting A: 9 into A: 1, B: 2, a: 3 leaves A: 9, B: 2.
  auto keep = first - m_entries.begin();
  auto tail = std::remove_if(m_entries.begin() + keep + 1, m_entries.end(),
                             [&](const Entry& e) { return header_name_equals(e.first, m_entries[keep].first); });
  m_entries.erase(tail, m_entries.end());
}

void HeaderMap::remove(std::string_view name) {
  std::erase_if(m_entries, [&](const Entry& e) { return header_name_equals(e.first, name); });
}

bool HeaderMap::contains(std::string_view name) const { return get(name) != nullptr; }

// The pointer refers into the entry vector, so a later append, insert or remove can invalidate it;
// the same holds for those from get_all().
const HeaderValue* HeaderMap::get(std::string_view name) const {
  for (const auto& e : m_entries)
    if (header_name_equals(e.first, name)) return &e.second;
  return nullptr;
}

std::vector<const HeaderValue*> HeaderMap::get_all(std::string_view name) const {
  std::vector<const HeaderValue*> out;
  for (const auto& e : m_entries)
    if (header_name_equals(e.first, name)) out.push_back(&e.second);
  return out;
}

}  // namespace http_client
