#pragma once
// The highlight scans of list contents (menus, selects): over a row list
// where only some rows are selectable, with no wrap-around.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace headless::components::popover {

// Which entries are selectable, by each entry's `selectable()`.
template <class Entries>
std::vector<bool> selectable_rows(const Entries& entries) {
  std::vector<bool> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.selectable());
  return out;
}

inline std::optional<std::size_t> first_selectable(const std::vector<bool>& selectable) {
  for (std::size_t i = 0; i < selectable.size(); ++i)
    if (selectable[i]) return i;
  return std::nullopt;
}

inline std::optional<std::size_t> last_selectable(const std::vector<bool>& selectable) {
  for (std::size_t i = selectable.size(); i-- > 0;)
    if (selectable[i]) return i;
  return std::nullopt;
}

// The first selectable row after `from`.
inline std::optional<std::size_t> next_selectable(const std::vector<bool>& selectable, std::size_t from) {
  for (std::size_t i = from + 1; i < selectable.size(); ++i)
    if (selectable[i]) return i;
  return std::nullopt;
}

// The first selectable row before `from`.
inline std::optional<std::size_t> previous_selectable(const std::vector<bool>& selectable, std::size_t from) {
  for (std::size_t i = std::min(from, selectable.size()); i-- > 0;)
    if (selectable[i]) return i;
  return std::nullopt;
}

}  // namespace headless::components::popover
