#include "loom-linux/renderer/scene_digest.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "loom-linux/renderer/batches.h"

namespace loom_linux::renderer {

using loom::scene::ContentMask;
using loom::scene::PrimitiveKind;
using loom::scene::ScaledBounds;
using loom::scene::Transformation;

namespace {

// Word-wise mixing: records are hashed whole every frame, so speed counts;
// 64 bits make a collision among a frame's records unthinkable.
struct Hasher {
  std::uint64_t h;
  void word(std::uint64_t w) {
    h ^= w * 0xC2B2AE3D27D4EB4Full;
    h = ((h << 31) | (h >> 33)) * 0x9E3779B97F4A7C15ull;
  }
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    if (n > 0) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, n);
      word(w ^ (std::uint64_t(n) << 56));
    }
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  void number(float f) {
    // Both zeros alike.
    std::uint32_t bits = 0;
    if (f != 0) std::memcpy(&bits, &f, 4);
    word(bits);
  }
  std::uint64_t done() const {
    std::uint64_t x = h;
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    return x ^ (x >> 33);
  }
};

constexpr std::size_t kNoField = std::size_t(-1);
// An item's record: its kind above this bit, its place in the list below.
constexpr std::uint32_t kKindShift = 27;
constexpr std::uint32_t kNoRecord = UINT32_MAX;

// Where a record kind keeps what a move changes: its bounds' origin, a
// second origin, its content mask and its transformation.
struct FieldOffsets {
  std::size_t origin;
  std::size_t origin2;
  std::size_t mask;
  std::size_t transform;
};
template <class T>
constexpr FieldOffsets kFields {offsetof(T, bounds), kNoField, offsetof(T, content_mask), offsetof(T, transformation)};
template <>
constexpr FieldOffsets kFields<loom::scene::Shadow> {
    offsetof(loom::scene::Shadow, bounds), offsetof(loom::scene::Shadow, element_bounds),
    offsetof(loom::scene::Shadow, content_mask), offsetof(loom::scene::Shadow, transformation)};
template <>
constexpr FieldOffsets kFields<loom::scene::Underline> {offsetof(loom::scene::Underline, bounds), kNoField,
                                                        offsetof(loom::scene::Underline, content_mask), kNoField};

template <class T>
void read_point(const unsigned char* bytes, std::size_t at, float& x, float& y) {
  std::memcpy(&x, bytes + at, 4);
  std::memcpy(&y, bytes + at + 4, 4);
}

// Whether the value is a multiple of 1/64 that sums with whole pixels
// exactly.
bool on_grid(float v) {
  const float g = v * 64.0f;
  return std::fabs(v) < 65536.0f && g == std::floor(g);
}

// Whether the box's edges, and those of the mask that cut it, lie on the
// grid. A box edge the vertex shader moves by `grow` (a shadow's blur)
// counts moved.
bool box_on_grid(const ScaledBounds& box, float grow, const ContentMask& mask) {
  const float x0 = box.origin.x.value - grow, x1 = box.origin.x.value + box.size.width.value + grow;
  const float y0 = box.origin.y.value - grow, y1 = box.origin.y.value + box.size.height.value + grow;
  if (!on_grid(box.origin.y.value) || !on_grid(box.size.height.value) || !on_grid(grow)) return false;
  const auto& m = mask.bounds;
  const float mx0 = m.origin.x.value, mx1 = mx0 + m.size.width.value;
  const float my0 = m.origin.y.value, my1 = my0 + m.size.height.value;
  // A mask edge that cuts the box makes new corners on it.
  return (mx0 <= x0 || on_grid(mx0)) && (mx1 >= x1 || on_grid(mx1)) && (my0 <= y0 || on_grid(my0)) &&
         (my1 >= y1 || on_grid(my1));
}

// The record's shape (every byte but its order, positions and mask) and
// place. A quad with a solid fill draws only the fill's colour: the
// gradients and patterns it carries are left out.
template <class T>
ItemPlace place_of(const T& record, PrimitiveKind kind) {
  static_assert(offsetof(T, order) == 0);
  constexpr FieldOffsets F = kFields<T>;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  ItemPlace place;
  read_point<T>(bytes, F.origin, place.x, place.y);
  if constexpr (F.origin2 != kNoField) {
    read_point<T>(bytes, F.origin2, place.x2, place.y2);
    place.has_origin2 = true;
  }
  std::memcpy(&place.mask, bytes + F.mask, sizeof(ContentMask));
  {
    ScaledBounds box;
    std::memcpy(&box, bytes + F.origin, sizeof box);
    float grow = 0;
    if constexpr (std::is_same_v<T, loom::scene::Shadow>) {
      if (!record.inset) grow = 3.0f * record.blur_radius;
      ScaledBounds element;
      std::memcpy(&element, bytes + F.origin2, sizeof element);
      place.moves_exactly = box_on_grid(element, 0, place.mask) && on_grid(record.blur_radius);
    } else {
      place.moves_exactly = true;
    }
    place.moves_exactly = place.moves_exactly && box_on_grid(box, grow, place.mask);
  }
  // The bytes left out, in order: the order, the positions, the mask and
  // what a solid fill does not read.
  struct Gap {
    std::size_t from, to;
  };
  Gap gaps[5] {{0, 4}, {F.origin, F.origin + 8}, {F.mask, F.mask + sizeof(ContentMask)}};
  std::size_t count = 3;
  if constexpr (F.origin2 != kNoField) gaps[count++] = {F.origin2, F.origin2 + 8};
  if constexpr (std::is_same_v<T, loom::scene::Quad>) {
    if (record.fill.fill_type == loom::style::FillType::Solid)
      gaps[count++] = {offsetof(loom::scene::Quad, fill) + offsetof(loom::style::Background, linear_gradient),
                       offsetof(loom::scene::Quad, border_color)};
  }
  std::sort(gaps, gaps + count, [](const Gap& x, const Gap& y) { return x.from < y.from; });
  Hasher h {std::uint64_t(kind) + 1};
  std::size_t at = 0;
  for (std::size_t g = 0; g < count; ++g) {
    if (gaps[g].from > at) h.bytes(bytes + at, gaps[g].from - at);
    at = std::max(at, gaps[g].to);
  }
  if (at < sizeof(T)) h.bytes(bytes + at, sizeof(T) - at);
  place.shape = h.done() | 1;
  if constexpr (F.transform != kNoField) {
    Transformation t;
    std::memcpy(&t, bytes + F.transform, sizeof t);
    // A transformed record's pixels do not follow its origin alone.
    if (!t.is_identity()) place.shape = 0;
  }
  if constexpr (std::is_same_v<T, loom::scene::Quad>) {
    // Gradients' grain and slashes are laid out from the frame, not from
    // the quad: moved, such a quad draws other pixels.
    const auto fill = record.fill.fill_type;
    if (fill == loom::style::FillType::LinearGradient || fill == loom::style::FillType::RadialGradient ||
        fill == loom::style::FillType::SlashPattern)
      place.shape = 0;
  }
  if constexpr (std::is_same_v<T, loom::scene::Quad>) {
    const auto& w = record.border_widths;
    if (place.shape && record.fill.fill_type == loom::style::FillType::Solid && w.top.value <= 0 &&
        w.right.value <= 0 && w.bottom.value <= 0 && w.left.value <= 0 && record.corner_superellipse == 0 &&
        place.square_mask()) {
      const auto& r = record.corner_radii;
      const float inset =
          std::ceil(std::max({r.top_left.value, r.top_right.value, r.bottom_right.value, r.bottom_left.value, 0.0f})) + 1;
      const auto& b = record.bounds;
      const ScaledBounds shrunk {{b.origin.x + loom::geometry::px(inset), b.origin.y + loom::geometry::px(inset)},
                                 {b.size.width - loom::geometry::px(2 * inset), b.size.height - loom::geometry::px(2 * inset)}};
      place.interior = DeviceRect::inside(shrunk).intersect(DeviceRect::inside(place.mask.bounds));
      if (place.interior.empty()) place.interior = {};
      Hasher c {0x51};
      c.value(record.fill.color);
      place.colour = c.done();
    }
  }
  return place;
}

// A record hashed whole: glass, whose pixels depend on what lies beneath.
template <class T>
std::uint64_t record_hash(const T& record, PrimitiveKind kind) {
  Hasher h {std::uint64_t(kind) + 1};
  h.bytes(reinterpret_cast<const unsigned char*>(&record) + 4, sizeof(T) - 4);
  return h.done();
}

// Where the box lands once transformed: the corners' bounds, a pixel wider
// for the rounding of the transformed positions.
DeviceRect transformed_extent(const ScaledBounds& box, const Transformation& t) {
  if (t.is_identity()) return DeviceRect::covering(box);
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (auto corner : {loom::geometry::Corner::TopLeft, loom::geometry::Corner::TopRight,
                      loom::geometry::Corner::BottomLeft, loom::geometry::Corner::BottomRight}) {
    const auto p = t.apply(box.corner(corner));
    x0 = std::min(x0, p.x.value);
    y0 = std::min(y0, p.y.value);
    x1 = std::max(x1, p.x.value);
    y1 = std::max(y1, p.y.value);
  }
  const DeviceRect r = DeviceRect::covering({{loom::geometry::px(x0), loom::geometry::px(y0)},
                                             {loom::geometry::px(x1 - x0 + 1e-3f), loom::geometry::px(y1 - y0 + 1e-3f)}});
  return {r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
}

DeviceRect clipped(const DeviceRect& extent, const ContentMask& mask) {
  return extent.intersect(DeviceRect::covering(mask.bounds));
}

DeviceRect extent_of(const loom::scene::Shadow& s) {
  ScaledBounds box = s.inset ? s.element_bounds : s.bounds;
  if (!s.inset) {
    const float grow = 3.0f * s.blur_radius;
    box = {{loom::geometry::px(box.origin.x.value - grow), loom::geometry::px(box.origin.y.value - grow)},
           {loom::geometry::px(box.size.width.value + 2 * grow), loom::geometry::px(box.size.height.value + 2 * grow)}};
  }
  return clipped(transformed_extent(box, s.transformation), s.content_mask);
}
DeviceRect extent_of(const loom::scene::Quad& q) {
  return clipped(transformed_extent(q.bounds, q.transformation), q.content_mask);
}
DeviceRect extent_of(const loom::scene::Glass& g) {
  return clipped(transformed_extent(g.bounds, g.transformation), g.content_mask);
}
DeviceRect extent_of(const loom::scene::Underline& u) {
  return clipped(DeviceRect::covering(u.bounds), u.content_mask);
}
template <class Sprite>
DeviceRect sprite_extent(const Sprite& s) {
  return clipped(transformed_extent(s.bounds, s.transformation), s.content_mask);
}
DeviceRect extent_of(const loom::scene::MonochromeSprite& s) { return sprite_extent(s); }
DeviceRect extent_of(const loom::scene::SubpixelSprite& s) { return sprite_extent(s); }
DeviceRect extent_of(const loom::scene::PolychromeSprite& s) { return sprite_extent(s); }
DeviceRect extent_of(const loom::scene::Path& p) {
  return DeviceRect::covering(p.bounds.intersect(p.content_mask.bounds));
}
DeviceRect extent_of(const loom::scene::Surface& s) {
  return clipped(DeviceRect::covering(s.bounds), s.content_mask);
}

std::uint64_t path_batch_hash(std::span<const loom::scene::Path> paths) {
  Hasher h {std::uint64_t(PrimitiveKind::Path) + 1};
  // One sprite per path, or one over the batch (batches.h).
  h.word(paths.back().order == paths.front().order);
  for (const auto& p : paths) {
    if (p.fill.fill_type == loom::style::FillType::Solid) {
      h.value(p.fill.fill_type);
      h.value(p.fill.color);
    } else {
      h.value(p.fill);
    }
    h.value(p.bounds);
    h.value(p.content_mask);
    h.word(p.vertex_count());
    p.for_each_vertex([&](loom::scene::ScaledPoint xy, loom::scene::ScaledPoint st) {
      h.value(xy);
      h.value(st);
    });
  }
  return h.done();
}

}  // namespace

const ItemPlace& SceneDigest::place(std::size_t i) const {
  static const ItemPlace kNoPlace;
  const std::uint32_t record = m_item_records[i];
  if (record == kNoRecord) return kNoPlace;
  return m_kind_places[record >> kKindShift][record & ((1u << kKindShift) - 1)];
}

bool ItemPlace::square_mask() const {
  const auto& r = mask.corner_radii;
  return r.top_left.value <= 0 && r.top_right.value <= 0 && r.bottom_right.value <= 0 && r.bottom_left.value <= 0;
}

std::uint64_t place_hash(const ItemPlace& place, float dy, const DeviceRect* within, std::uint64_t unique) {
  if (place.shape == 0) return unique;
  Hasher h {place.shape};
  const bool square = place.square_mask();
  if (within && square && !place.interior.empty()) {
    // One colour over all of the rectangle: where the quad is matters not.
    const DeviceRect interior = place.interior.moved(0, std::int32_t(dy));
    if (interior.contains(*within) && float(std::int32_t(dy)) == dy) {
      Hasher c {0xC0};
      c.word(place.colour);
      return c.done();
    }
  }
  // Moved, an item whose edges fall between the grid's lines shades its
  // edge pixels a little apart: it is shaded again, never copied.
  if (dy != 0 && !place.moves_exactly) return unique;
  h.number(place.x);
  h.number(place.y + dy);
  h.number(place.x2);
  h.number(place.has_origin2 ? place.y2 + dy : 0);
  ContentMask mask = place.mask;
  mask.bounds.origin.y.value += dy;
  if (square) {
    // A square mask only cuts; inside `within` only its part there cuts.
    if (within) {
      const ScaledBounds area {{loom::geometry::px(float(within->x0)), loom::geometry::px(float(within->y0))},
                               {loom::geometry::px(float(within->x1 - within->x0)),
                                loom::geometry::px(float(within->y1 - within->y0))}};
      mask.bounds = mask.bounds.intersect(area);
    }
    h.value(mask.bounds);
  } else {
    mask.sdf_bounds.origin.y.value += dy;
    h.value(mask.bounds);
    h.value(mask.sdf_bounds);
    h.value(mask.corner_radii);
    h.number(mask.corner_superellipse);
  }
  return h.done();
}

void SceneDigest::build(const loom::scene::Scene& scene, std::uint64_t frame_serial) {
  items.clear();
  m_item_records.clear();
  for (auto& list : extents) list.clear();
  has_glass = !scene.glasses().empty();

  // Records' places by kind, then put in draw order.
  auto& kind_places = m_kind_places;
  auto& kind_hashes = m_kind_hashes;
  for (auto& list : kind_places) list.clear();
  for (auto& list : kind_hashes) list.clear();
  auto each = [&](PrimitiveKind kind, const auto& list) {
    auto& p = kind_places[std::size_t(kind)];
    auto& h = kind_hashes[std::size_t(kind)];
    auto& e = extents[std::size_t(kind)];
    p.reserve(list.size());
    h.reserve(list.size());
    e.reserve(list.size());
    for (const auto& record : list) {
      p.push_back(place_of(record, kind));
      // Hashed as if its transformation held no move: a transformed
      // record's hash still tells its bytes apart.
      ItemPlace& placed = p.back();
      if (placed.shape == 0) {
        h.push_back(record_hash(record, kind));
      } else {
        h.push_back(place_hash(placed, 0, nullptr, 0));
      }
      e.push_back(extent_of(record));
    }
  };
  each(PrimitiveKind::Shadow, scene.shadows());
  each(PrimitiveKind::Quad, scene.quads());
  each(PrimitiveKind::Underline, scene.underlines());
  each(PrimitiveKind::MonochromeSprite, scene.monochrome_sprites());
  each(PrimitiveKind::SubpixelSprite, scene.subpixel_sprites());
  each(PrimitiveKind::PolychromeSprite, scene.polychrome_sprites());
  auto whole = [&](PrimitiveKind kind, const auto& list, auto hash) {
    auto& p = kind_places[std::size_t(kind)];
    auto& h = kind_hashes[std::size_t(kind)];
    auto& e = extents[std::size_t(kind)];
    for (const auto& record : list) {
      p.emplace_back();
      h.push_back(hash(record));
      e.push_back(extent_of(record));
    }
  };
  whole(PrimitiveKind::Glass, scene.glasses(), [](const auto& r) { return record_hash(r, PrimitiveKind::Glass); });
  std::uint64_t surface_serial = 0;
  whole(PrimitiveKind::Surface, scene.surfaces(), [&](const auto&) {
    Hasher h {std::uint64_t(PrimitiveKind::Surface) + 1};
    h.word(frame_serial);
    h.word(surface_serial++);
    return h.done();
  });
  auto& path_extents = extents[std::size_t(PrimitiveKind::Path)];
  path_extents.reserve(scene.paths().size());
  for (const auto& p : scene.paths()) path_extents.push_back(extent_of(p));

  items.reserve(scene.primitive_count());
  m_item_records.reserve(scene.primitive_count());
  BatchIterator batches(SceneLists::of(scene));
  while (auto batch = batches.next()) {
    const auto& e = extents[std::size_t(batch->kind)];
    if (batch->kind == PrimitiveKind::Path) {
      DeviceRect all;
      for (std::size_t i = batch->start; i < batch->start + batch->count; ++i) all = all.union_with(e[i]);
      items.push_back({path_batch_hash(std::span(scene.paths()).subspan(batch->start, batch->count)), all});
      m_item_records.push_back(kNoRecord);
      continue;
    }
    const auto& h = kind_hashes[std::size_t(batch->kind)];
    for (std::size_t i = batch->start; i < batch->start + batch->count; ++i) {
      items.push_back({h[i], e[i]});
      m_item_records.push_back(std::uint32_t(batch->kind) << kKindShift | std::uint32_t(i));
    }
  }
}

}  // namespace loom_linux::renderer
