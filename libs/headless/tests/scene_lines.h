#pragma once
// Two painted scenes compared as lines: quads in paint order with their
// colours, glyphs by paint order and place with their colour. Two windows
// rasterise glyphs into their atlases in different orders, so tiles and
// the order within one line's glyphs are left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "loom/scene/scene.h"

namespace headless::tests {

inline std::vector<std::string> scene_lines(const loom::scene::Scene& scene) {
  using loom::geometry::shortest_decimal;
  auto rect = [](const auto& b) {
    return shortest_decimal(b.origin.x.value) + "," + shortest_decimal(b.origin.y.value) + " " +
           shortest_decimal(b.size.width.value) + "x" + shortest_decimal(b.size.height.value);
  };
  auto color = [](const color::Hsla& c) {
    return shortest_decimal(c.h) + " " + shortest_decimal(c.s) + " " + shortest_decimal(c.l) + " " +
           shortest_decimal(c.a);
  };
  std::vector<std::pair<std::uint32_t, std::string>> lines;
  for (const auto& q : scene.quads()) {
    lines.push_back({q.order, "quad " + rect(q.bounds) + " clip " + rect(q.content_mask.bounds) + " " +
                                  q.fill.debug() + " " + color(q.border_color)});
  }
  for (const auto& g : scene.monochrome_sprites()) {
    lines.push_back({g.order, "glyph " + rect(g.bounds) + " clip " + rect(g.content_mask.bounds) + " " + color(g.color)});
  }
  for (const auto& g : scene.polychrome_sprites()) {
    lines.push_back({g.order, "picture " + rect(g.bounds) + " clip " + rect(g.content_mask.bounds)});
  }
  lines.push_back({0, std::to_string(scene.primitive_count()) + " primitives"});
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> out;
  for (auto& [order, line] : lines) out.push_back(std::to_string(order) + " " + line);
  return out;
}

// `b` is the reference: a fresh window's frame.
inline void expect_same_scene(const loom::scene::Scene& a, const loom::scene::Scene& b, const std::string& what) {
  const auto x = scene_lines(a), y = scene_lines(b);
  EXPECT_EQ(x.size(), y.size()) << what;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (x[i] != y[i]) {
      ADD_FAILURE() << what << ": line " << i << " is\n  " << x[i] << "\nin a fresh window\n  " << y[i];
      return;
    }
  }
}

}  // namespace headless::tests
