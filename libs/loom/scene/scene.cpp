#include "loom/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "fmt/format.h"
#include "loom/geometry/units.h"

namespace loom::scene {

namespace {
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

bool has_nan(const ScaledBounds& b) {
  return std::isnan(b.origin.x.value) || std::isnan(b.origin.y.value) || std::isnan(b.size.width.value) ||
         std::isnan(b.size.height.value);
}

bounds_tree::Bounds tree_bounds(const ScaledBounds& b) {
  return {b.origin.x.value, b.origin.y.value, b.size.width.value, b.size.height.value};
}

// NOTE: lists are mostly in order already (a replayed frame inserts its
// primitives in draw order), and checking costs far less than a merge sort.
template <class T, class Less>
void stable_sort_unless_sorted(std::vector<T>& list, Less less) {
  if (std::is_sorted(list.begin(), list.end(), less)) return;
  std::stable_sort(list.begin(), list.end(), less);
}
template <class T>
void sort_by_order(std::vector<T>& list) {
  stable_sort_unless_sorted(list, [](const T& a, const T& b) { return a.order < b.order; });
}
template <class T>
void sort_by_order_and_tile(std::vector<T>& list) {
  stable_sort_unless_sorted(list, [](const T& a, const T& b) {
    return std::tie(a.order, a.tile.tile_id) < std::tie(b.order, b.tile.tile_id);
  });
}

constexpr const char* kKindNames[] = {"shadow",     "quad",        "glass",      "path",   "underline",
                                      "mono_sprite", "subpixel_sprite", "poly_sprite", "surface"};
}  // namespace

const ScaledBounds& primitive_bounds(const Primitive& p) {
  return std::visit([](const auto& v) -> const ScaledBounds& { return v.bounds; }, p);
}
const ContentMask& primitive_content_mask(const Primitive& p) {
  return std::visit([](const auto& v) -> const ContentMask& { return v.content_mask; }, p);
}
std::uint32_t primitive_order(const Primitive& p) {
  return std::visit([](const auto& v) { return v.order; }, p);
}

void Scene::insert_primitive(Primitive primitive) {
  const ScaledBounds& bounds = primitive_bounds(primitive);
  const ScaledBounds& clip = primitive_content_mask(primitive).bounds;
  // NOTE: a NaN in the bounds or the clip has no place on screen; it is
  // dropped like a primitive clipped away.
  if (has_nan(bounds) || has_nan(clip)) return;
  ScaledBounds clipped = bounds.intersect(clip);
  if (!(clipped.size.width.value > 0) || !(clipped.size.height.value > 0)) return;
  std::uint32_t order = m_layers.empty() ? m_tree.insert(tree_bounds(bounds)) : m_layers.back();
  std::visit([order](auto& v) { v.order = order; }, primitive);
  if (auto* path = std::get_if<Path>(&primitive)) path->id = static_cast<std::uint32_t>(m_paths.size());
  m_operations.emplace_back(primitive);
  std::visit(Overload {
                 [&](Shadow&& v) { m_shadows.push_back(std::move(v)); },
                 [&](Quad&& v) { m_quads.push_back(std::move(v)); },
                 [&](Glass&& v) { m_glasses.push_back(std::move(v)); },
                 [&](Path&& v) { m_paths.push_back(std::move(v)); },
                 [&](Underline&& v) { m_underlines.push_back(std::move(v)); },
                 [&](MonochromeSprite&& v) { m_monochrome_sprites.push_back(std::move(v)); },
                 [&](SubpixelSprite&& v) { m_subpixel_sprites.push_back(std::move(v)); },
                 [&](PolychromeSprite&& v) { m_polychrome_sprites.push_back(std::move(v)); },
                 [&](Surface&& v) { m_surfaces.push_back(std::move(v)); },
             },
             std::move(primitive));
}

void Scene::push_layer(const ScaledBounds& bounds) {
  m_layers.push_back(m_tree.insert(tree_bounds(bounds)));
  m_operations.emplace_back(StartLayer {bounds});
}

void Scene::pop_layer() {
  if (!m_layers.empty()) m_layers.pop_back();
  m_operations.emplace_back(EndLayer {});
}

void Scene::finish() {
  sort_by_order(m_shadows);
  sort_by_order(m_quads);
  sort_by_order(m_glasses);
  sort_by_order(m_paths);
  sort_by_order(m_underlines);
  sort_by_order_and_tile(m_monochrome_sprites);
  sort_by_order_and_tile(m_subpixel_sprites);
  sort_by_order_and_tile(m_polychrome_sprites);
  sort_by_order(m_surfaces);
}

void Scene::clear() {
  m_operations.clear();
  m_tree.clear();
  m_layers.clear();
  m_shadows.clear();
  m_quads.clear();
  m_glasses.clear();
  m_paths.clear();
  m_underlines.clear();
  m_monochrome_sprites.clear();
  m_subpixel_sprites.clear();
  m_polychrome_sprites.clear();
  m_surfaces.clear();
}

void Scene::replay(std::size_t start, std::size_t end, const Scene& previous) {
  end = std::min(end, previous.m_operations.size());
  for (std::size_t i = start; i < end; ++i) {
    std::visit(Overload {
                   [&](const Primitive& p) { insert_primitive(p); },
                   [&](const StartLayer& l) { push_layer(l.bounds); },
                   [&](const EndLayer&) { pop_layer(); },
               },
               previous.m_operations[i]);
  }
}

std::size_t Scene::primitive_count() const {
  return m_shadows.size() + m_quads.size() + m_glasses.size() + m_paths.size() + m_underlines.size() +
         m_monochrome_sprites.size() + m_subpixel_sprites.size() + m_polychrome_sprites.size() + m_surfaces.size();
}

std::string Scene::text() const {
  struct Line {
    std::uint32_t order;
    std::size_t kind;
    std::size_t index;
    const ScaledBounds* bounds;
    const ContentMask* mask;
  };
  std::vector<Line> lines;
  auto add = [&](const auto& list, PrimitiveKind kind) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      lines.push_back({list[i].order, static_cast<std::size_t>(kind), i, &list[i].bounds, &list[i].content_mask});
    }
  };
  add(m_shadows, PrimitiveKind::Shadow);
  add(m_quads, PrimitiveKind::Quad);
  add(m_glasses, PrimitiveKind::Glass);
  add(m_paths, PrimitiveKind::Path);
  add(m_underlines, PrimitiveKind::Underline);
  add(m_monochrome_sprites, PrimitiveKind::MonochromeSprite);
  add(m_subpixel_sprites, PrimitiveKind::SubpixelSprite);
  add(m_polychrome_sprites, PrimitiveKind::PolychromeSprite);
  add(m_surfaces, PrimitiveKind::Surface);
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return std::tie(a.order, a.kind, a.index) < std::tie(b.order, b.kind, b.index);
  });
  using geometry::shortest_decimal;
  auto rect = [](const ScaledBounds& b) {
    return shortest_decimal(b.origin.x.value) + "," + shortest_decimal(b.origin.y.value) + " " +
           shortest_decimal(b.size.width.value) + "x" + shortest_decimal(b.size.height.value);
  };
  std::string out;
  for (const Line& l : lines) {
    out += std::to_string(l.order) + " " + kKindNames[l.kind] + " " + rect(*l.bounds);
    if (l.bounds->intersect(l.mask->bounds) != *l.bounds) out += " clip " + rect(l.mask->bounds);
    out += "\n";
  }
  return out;
}

}  // namespace loom::scene
