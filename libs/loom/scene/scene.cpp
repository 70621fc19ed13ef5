/*
 * Collects painted primitives into one list per type and keeps a log of operations that refers to
 * them by kind and index. `insert_primitive` drops what cannot show, and `record` stores the rest
 * with an order taken from the open layer or, outside layers, from the bounds tree. `finish` then
 * sorts each list and repairs the indices in the log, which is what lets `replay` copy a range of
 * one scene's log into another after sorting.
 */
#include "loom/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>

#include "fmt/format.h"
#include "loom/geometry/units.h"

namespace loom::scene {

namespace {
// The primitive kind of a primitive type: its place in `Primitive`.
template <class T, std::size_t I = 0>
constexpr PrimitiveKind kind_of() {
  // The position in the variant is cast straight to the enum, so `PrimitiveKind` must list its
  // values in the same order as `Primitive`. A type outside the variant runs past its end and
  // fails to compile.
  if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Primitive>>) {
    return static_cast<PrimitiveKind>(I);
  } else {
    return kind_of<T, I + 1>();
  }
}

// `f(std::type_identity<T>)` for each primitive type, in kind order.
template <class F>
void for_each_type(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::type_identity<std::variant_alternative_t<I, Primitive>> {}), ...);
  }(std::make_index_sequence<std::variant_size_v<Primitive>>());
}

// `f(std::type_identity<T>)` for the primitive type of `kind`.
template <class F>
void with_type_of(PrimitiveKind kind, F&& f) {
  // `f` is compiled for each type but called only for the one whose kind matches, turning a
  // run-time kind into a compile-time type.
  for_each_type([&]<class T>(std::type_identity<T> type) {
    if (kind_of<T>() == kind) f(type);
  });
}

bool has_nan(const ScaledBounds& b) {
  return std::isnan(b.origin.x.value) || std::isnan(b.origin.y.value) || std::isnan(b.size.width.value) ||
         std::isnan(b.size.height.value);
}

bounds_tree::Bounds tree_bounds(const ScaledBounds& b) {
  return {b.origin.x.value, b.origin.y.value, b.size.width.value, b.size.height.value};
}

// NOTE: orders never fall in insertion order (a layer's primitives share
// one), so the lists are in order unless sprites of a layer name their tiles
// out of order; checking costs far less than a sort.
template <class T, class Less>
bool sort_if_unsorted(std::vector<T>& list, std::vector<std::uint32_t>& moved_to, Less less) {
  // On false, `moved_to` is left untouched and must not be read.
  if (std::is_sorted(list.begin(), list.end(), less)) return false;
  std::vector<std::uint32_t> order(list.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  // Sorts indices instead of records, so each record is moved just once afterwards. Stability
  // keeps equal records in the order they were painted.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return less(list[a], list[b]); });
  std::vector<T> sorted;
  sorted.reserve(list.size());
  moved_to.assign(list.size(), 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Maps old index to new. Tiles 7, 3, 5 within one order sort to 3, 5, 7, and `moved_to`
    // becomes 2, 0, 1.
    moved_to[order[i]] = static_cast<std::uint32_t>(i);
    sorted.push_back(std::move(list[order[i]]));
  }
  list = std::move(sorted);
  return true;
}
template <class T>
constexpr bool kByTile = std::is_same_v<T, MonochromeSprite> || std::is_same_v<T, SubpixelSprite> ||
                         std::is_same_v<T, PolychromeSprite>;

// Indexed by kind, so the names must follow the order of the types in `Primitive`.
constexpr const char* kKindNames[] = {"shadow",     "quad",        "glass",      "path",   "underline",
                                      "mono_sprite", "subpixel_sprite", "poly_sprite", "surface"};
}  // namespace

const ScaledBounds& primitive_bounds(const Primitive& p) {
  // The spelled-out return type matters: without it the lambda would return a copy and the caller
  // would hold a dangling reference. The result lives only as long as `p`.
  return std::visit([](const auto& v) -> const ScaledBounds& { return v.bounds; }, p);
}
const ContentMask& primitive_content_mask(const Primitive& p) {
  return std::visit([](const auto& v) -> const ContentMask& { return v.content_mask; }, p);
}
std::uint32_t primitive_order(const Primitive& p) {
  return std::visit([](const auto& v) { return v.order; }, p);
}

// `Self` may be const, so one template serves both writing to this scene and reading another.
// Discarded branches take no part in deducing the return type, which leaves a single `return` for
// each `T`.
template <class T, class Self>
auto& Scene::list_in(Self& self) {
  if constexpr (std::is_same_v<T, Shadow>) return self.m_shadows;
  if constexpr (std::is_same_v<T, Quad>) return self.m_quads;
  if constexpr (std::is_same_v<T, Glass>) return self.m_glasses;
  if constexpr (std::is_same_v<T, Path>) return self.m_paths;
  if constexpr (std::is_same_v<T, Underline>) return self.m_underlines;
  if constexpr (std::is_same_v<T, MonochromeSprite>) return self.m_monochrome_sprites;
  if constexpr (std::is_same_v<T, SubpixelSprite>) return self.m_subpixel_sprites;
  if constexpr (std::is_same_v<T, PolychromeSprite>) return self.m_polychrome_sprites;
  if constexpr (std::is_same_v<T, Surface>) return self.m_surfaces;
}

template <class P>
void Scene::record(P&& primitive) {
  using T = std::remove_cvref_t<P>;
  auto& list = list_in<T>(*this);
  // The index is the size before the append, so the log entry must be made first.
  m_operations.emplace_back(PrimitiveRef {kind_of<T>(), static_cast<std::uint32_t>(list.size())});
  T& placed = list.emplace_back(std::forward<P>(primitive));
  // Inside a layer the primitive takes the innermost layer's order and is not added to the tree;
  // the layer's own bounds already stand for it there. The assignment replaces whatever order the
  // caller or a replayed copy brought along.
  placed.order = m_layers.empty() ? m_tree.insert(tree_bounds(placed.bounds)) : m_layers.back();
  if constexpr (std::is_same_v<T, Path>) placed.id = static_cast<std::uint32_t>(list.size() - 1);
}

// A dropped primitive leaves no trace: it takes no order from the tree and adds no log entry.
void Scene::insert_primitive(Primitive primitive) {
  const ScaledBounds& bounds = primitive_bounds(primitive);
  const ScaledBounds& clip = primitive_content_mask(primitive).bounds;
  // NOTE: a NaN in the bounds or the clip has no place on screen; it is
  // dropped like a primitive clipped away.
  if (has_nan(bounds) || has_nan(clip)) return;
  ScaledBounds clipped = bounds.intersect(clip);
  // Zero-sized overlaps are dropped too, so a primitive of no width is never recorded. The negated
  // form also rejects a NaN that comes out of the intersection.
  if (!(clipped.size.width.value > 0) || !(clipped.size.height.value > 0)) return;
  // The two references above point into `primitive` and must not be used after this move.
  std::visit([&](auto&& v) { record(std::move(v)); }, std::move(primitive));
}

// The layer gets its order once, here, and its primitives share it until the matching pop. The
// bounds go into the log so that `replay` can open the layer again in another scene.
void Scene::push_layer(const ScaledBounds& bounds) {
  m_layers.push_back(m_tree.insert(tree_bounds(bounds)));
  m_operations.emplace_back(StartLayer {bounds});
}

// A pop without an open layer leaves the stack alone but is still logged, which keeps a replayed
// range that begins inside a layer from failing.
void Scene::pop_layer() {
  if (!m_layers.empty()) m_layers.pop_back();
  m_operations.emplace_back(EndLayer {});
}

template <class T>
void Scene::sort_and_renumber() {
  auto& list = list_in<T>(*this);
  std::vector<std::uint32_t> moved_to;
  bool moved = false;
  if constexpr (kByTile<T>) {
    // Sprites of equal order are grouped by tile, so neighbours in the list can share a tile;
    // other types keep painting order within an order.
    moved = sort_if_unsorted(list, moved_to, [](const T& a, const T& b) {
      return std::tie(a.order, a.tile.tile_id) < std::tie(b.order, b.tile.tile_id);
    });
  } else {
    moved = sort_if_unsorted(list, moved_to, [](const T& a, const T& b) { return a.order < b.order; });
  }
  if (!moved) return;
  for (auto& op : m_operations) {
    // The log refers to records by index, so each entry of this kind must follow its record; a
    // stale index would make `replay` copy a different primitive.
    if (auto* ref = std::get_if<PrimitiveRef>(&op); ref && ref->kind == kind_of<T>()) ref->index = moved_to[ref->index];
  }
}

// Calling it again with nothing added finds the lists sorted and changes nothing.
void Scene::finish() {
  for_each_type([&]<class T>(std::type_identity<T>) { sort_and_renumber<T>(); });
}

// These go together: the log's indices refer to the lists, and the open layers hold orders handed
// out by the tree.
void Scene::clear() {
  m_operations.clear();
  m_tree.clear();
  m_layers.clear();
  for_each_type([&]<class T>(std::type_identity<T>) { list_in<T>(*this).clear(); });
}

// `start` and `end` are positions in the log of `previous`. The end is clamped to that log, and a
// start at or past it copies nothing.
void Scene::replay(std::size_t start, std::size_t end, const Scene& previous) {
  end = std::min(end, previous.m_operations.size());
  // NOTE: a recorded primitive passed the clip checks with the bounds and
  // mask it still has, so it is recorded again without them.
  for (std::size_t i = start; i < end; ++i) {
    const PaintOperation& op = previous.m_operations[i];
    if (const auto* ref = std::get_if<PrimitiveRef>(&op)) {
      // The record is copied, leaving `previous` intact, and gets a fresh order from this scene's
      // tree or open layer. A path also gets a new id, its index in this scene's list.
      with_type_of(ref->kind, [&]<class T>(std::type_identity<T>) { record(list_in<T>(previous)[ref->index]); });
    } else if (const auto* layer = std::get_if<StartLayer>(&op)) {
      push_layer(layer->bounds);
    } else {
      pop_layer();
    }
  }
}

std::size_t Scene::primitive_count() const {
  std::size_t count = 0;
  for_each_type([&]<class T>(std::type_identity<T>) { count += list_in<T>(*this).size(); });
  return count;
}

// One line per primitive: order, kind name, position and size. Layers are not printed.
std::string Scene::text() const {
  struct Line {
    std::uint32_t order;
    std::size_t kind;
    std::size_t index;
    // These point into the scene's lists, which stay unchanged while the text is built.
    const ScaledBounds* bounds;
    const ContentMask* mask;
  };
  std::vector<Line> lines;
  for_each_type([&]<class T>(std::type_identity<T>) {
    const auto& list = list_in<T>(*this);
    for (std::size_t i = 0; i < list.size(); ++i) {
      lines.push_back({list[i].order, static_cast<std::size_t>(kind_of<T>()), i, &list[i].bounds, &list[i].content_mask});
    }
  });
  // Kind breaks ties between types of equal order, and index breaks ties within a type, so the
  // same lists give the same text.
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
    // The clip is printed only when it cuts into the bounds, so a mask that covers the whole
    // primitive adds nothing to the line.
    if (l.bounds->intersect(l.mask->bounds) != *l.bounds) out += " clip " + rect(l.mask->bounds);
    out += "\n";
  }
  return out;
}

}  // namespace loom::scene
