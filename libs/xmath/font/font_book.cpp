/*
 * Chooses faces by scanning the infos in book order. select keeps those of a family and
 * select_fallback those that cover a character; both leave it to nearest to rank what is kept by
 * its distance from the wanted variant. select_family returns its matches unranked.
 */
#include "xmath/font/font_book.h"

#include <cstdlib>
#include <tuple>

namespace xmath::font {

namespace {

bool same_family(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded; any other byte must match exactly.
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Smaller is nearer.
std::tuple<int, int, int> distance(const FontVariant& have, const FontVariant& want) {
  int style = have.style == want.style ? 0 : (have.style != FontStyle::Normal && want.style != FontStyle::Normal) ? 1 : 2;
  // Tuples compare from the left, so style outweighs any gap in weight: for a wanted Italic 400,
  // Oblique 900 at (1, 500, 0) beats Normal 400 at (2, 0, 0).
  return {style, std::abs(int {have.weight} - int {want.weight}), std::abs(int {have.stretch} - int {want.stretch})};
}

template <class Keep>
std::optional<std::size_t> nearest(const std::vector<FontInfo>& infos, FontVariant variant, Keep keep) {
  std::optional<std::size_t> best;
  std::tuple<int, int, int> best_distance;
  for (std::size_t i = 0; i < infos.size(); ++i) {
    if (!keep(infos[i])) continue;
    auto d = distance(infos[i].variant, variant);
    // With <= the last of several equal faces would win instead of the first.
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace

std::optional<std::size_t> FontBook::select(std::string_view family, FontVariant variant) const {
  return nearest(m_infos, variant, [&](const FontInfo& info) { return same_family(info.family, family); });
}

std::vector<std::size_t> FontBook::select_family(std::string_view family) const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < m_infos.size(); ++i)
    if (same_family(m_infos[i].family, family)) out.push_back(i);
  return out;
}

std::optional<std::size_t> FontBook::select_fallback(char32_t c, FontVariant variant) const {
  return nearest(m_infos, variant, [&](const FontInfo& info) { return info.coverage.contains(c); });
}

}  // namespace xmath::font
