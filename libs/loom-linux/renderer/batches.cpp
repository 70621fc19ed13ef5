/*
 * Merges the frame's nine sorted lists into draw batches and prepares path geometry for drawing.
 * BatchIterator keeps one cursor per list, and each call to next() takes the list whose head has
 * the lowest (order, kind) key and runs along it until another list's head must come first or the
 * texture changes. The two path helpers turn a span of paths into clipped rectangles and vertices.
 * Nothing here calls the graphics API.
 */
#include "loom-linux/renderer/batches.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace loom_linux::renderer {

using loom::scene::PrimitiveKind;
using loom::scene::Scene;
using Lists = SceneLists;

namespace {
// Stands as the order of a list that has run out, so it sorts behind the others. Real orders must
// stay below it, since an exhausted list of a lower kind would otherwise sort first and end the
// iteration.
constexpr std::uint32_t kExhausted = std::numeric_limits<std::uint32_t>::max();

std::size_t list_size(const Lists& s, PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::Shadow: return s.shadows.size();
    case PrimitiveKind::Quad: return s.quads.size();
    case PrimitiveKind::Glass: return s.glasses.size();
    case PrimitiveKind::Path: return s.paths.size();
    case PrimitiveKind::Underline: return s.underlines.size();
    case PrimitiveKind::MonochromeSprite: return s.monochrome_sprites.size();
    case PrimitiveKind::SubpixelSprite: return s.subpixel_sprites.size();
    case PrimitiveKind::PolychromeSprite: return s.polychrome_sprites.size();
    case PrimitiveKind::Surface: return s.surfaces.size();
  }
  return 0;
}

// Does no bounds check: callers compare `i` with list_size first.
std::uint32_t order_at(const Lists& s, PrimitiveKind kind, std::size_t i) {
  switch (kind) {
    case PrimitiveKind::Shadow: return s.shadows[i].order;
    case PrimitiveKind::Quad: return s.quads[i].order;
    case PrimitiveKind::Glass: return s.glasses[i].order;
    case PrimitiveKind::Path: return s.paths[i].order;
    case PrimitiveKind::Underline: return s.underlines[i].order;
    case PrimitiveKind::MonochromeSprite: return s.monochrome_sprites[i].order;
    case PrimitiveKind::SubpixelSprite: return s.subpixel_sprites[i].order;
    case PrimitiveKind::PolychromeSprite: return s.polychrome_sprites[i].order;
    case PrimitiveKind::Surface: return s.surfaces[i].order;
  }
  return kExhausted;
}

std::optional<loom::scene::TextureId> texture_at(const Lists& s, PrimitiveKind kind, std::size_t i) {
  switch (kind) {
    case PrimitiveKind::MonochromeSprite: return s.monochrome_sprites[i].tile.texture_id;
    case PrimitiveKind::SubpixelSprite: return s.subpixel_sprites[i].tile.texture_id;
    case PrimitiveKind::PolychromeSprite: return s.polychrome_sprites[i].tile.texture_id;
    default: return std::nullopt;
  }
}
}  // namespace

// The initialisers are positional and must follow the field order of SceneLists. Spans copy no
// primitives, so the lists must stay alive and unchanged while a batch iterator walks them.
SceneLists SceneLists::of(const Scene& scene) {
  return {scene.shadows(),           scene.quads(),           scene.glasses(),
          scene.paths(),             scene.underlines(),      scene.monochrome_sprites(),
          scene.subpixel_sprites(), scene.polychrome_sprites(), scene.surfaces()};
}

std::optional<Batch> BatchIterator::next() {
  using Key = std::tuple<std::uint32_t, std::uint8_t>;
  std::array<Key, 9> heads;
  for (std::uint8_t k = 0; k < 9; ++k) {
    const auto kind = PrimitiveKind(k);
    const std::size_t i = m_next[k];
    heads[k] = {i < list_size(m_scene, kind) ? order_at(m_scene, kind, i) : kExhausted, k};
  }
  std::sort(heads.begin(), heads.end());
  const auto [first_order, first_kind] = heads[0];
  const auto kind = PrimitiveKind(first_kind);
  // Tested by size and not by order: if even the lowest head is past its list's end, the others
  // are too.
  if (m_next[first_kind] >= list_size(m_scene, kind)) return std::nullopt;
  // The second lowest head bounds the run. With quads of orders 1, 4, 7 and a path of order 5, the
  // batches are quads 0 to 1, the path, then quad 2.
  const Key limit = heads[1];

  Batch batch { kind, m_next[first_kind], 0, texture_at(m_scene, kind, m_next[first_kind]) };
  const std::size_t size = list_size(m_scene, kind);
  std::size_t i = batch.start;
  // The first item passes, as keys differ at least in kind, so a batch is never empty and the
  // cursor moves on. Kinds without a texture compare nullopt with nullopt and are not split.
  while (i < size && Key(order_at(m_scene, kind, i), first_kind) < limit &&
         texture_at(m_scene, kind, i) == batch.texture_id)
    ++i;
  batch.count = i - batch.start;
  m_next[first_kind] = i;
  return batch;
}

std::vector<loom::scene::ScaledBounds> path_sprites(std::span<const loom::scene::Path> paths) {
  std::vector<loom::scene::ScaledBounds> sprites;
  if (paths.empty()) return sprites;
  // The list is sorted by order, so equal ends mean one order throughout.
  const bool one_order = paths.back().order == paths.front().order;
  for (const auto& path : paths) {
    const auto clipped = path.bounds.intersect(path.content_mask.bounds);
    if (one_order || sprites.empty()) sprites.push_back(clipped);
    else sprites.back() = sprites.back().union_with(clipped);
  }
  return sprites;
}

std::vector<loom::scene::PathRasterizationVertex> path_vertices(std::span<const loom::scene::Path> paths) {
  std::vector<loom::scene::PathRasterizationVertex> vertices;
  for (const auto& path : paths) {
    // Each vertex carries its path's clipped bounds, so paths with different masks can share one
    // vertex list.
    const auto clipped = path.bounds.intersect(path.content_mask.bounds);
    path.for_each_vertex([&](loom::scene::ScaledPoint xy, loom::scene::ScaledPoint st) {
      vertices.push_back({xy, st, path.fill, clipped});
    });
  }
  return vertices;
}

std::size_t grown_capacity(std::size_t n) {
  std::size_t capacity = 1;
  while (capacity < n) capacity *= 2;
  return capacity;
}

}  // namespace loom_linux::renderer
