#pragma once
// What a drawn scene shows of its formulas and its text: formulas paint as
// paths, text as sprites.

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "loom/scene/scene.h"

namespace xmath::tests {

// The colour most of the text's glyphs are drawn in.
inline std::optional<color::Hsla> text_colour(const loom::scene::Scene& scene) {
  std::map<std::tuple<float, float, float, float>, std::size_t> counts;
  auto add = [&](const color::Hsla& c) { ++counts[{c.h, c.s, c.l, c.a}]; };
  for (const auto& s : scene.monochrome_sprites()) add(s.color);
  for (const auto& s : scene.subpixel_sprites()) add(s.color);
  if (counts.empty()) return std::nullopt;
  auto best = std::max_element(counts.begin(), counts.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  auto [h, s, l, a] = best->first;
  return color::Hsla {h, s, l, a};
}

// The left and right edges of every path of the scene.
inline std::optional<std::pair<float, float>> path_span(const loom::scene::Scene& scene) {
  if (scene.paths().empty()) return std::nullopt;
  float left = 1e30f;
  float right = -1e30f;
  for (const auto& path : scene.paths()) {
    left = std::min(left, path.bounds.origin.x.value);
    right = std::max(right, path.bounds.origin.x.value + path.bounds.size.width.value);
  }
  return std::make_pair(left, right);
}

}  // namespace xmath::tests
