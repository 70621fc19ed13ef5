#pragma once
// Hitboxes: the hit-test regions elements register for the next frame, and
// the hit test of a point against one frame's list.

#include <cstdint>
#include <span>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/scene/primitives.h"

namespace loom::window {

struct HitboxId {
  std::uint64_t value { 0 };
  friend constexpr bool operator==(const HitboxId&, const HitboxId&) = default;
};

// What a hitbox hides from the hitboxes behind it.
enum class HitboxBlocking : std::uint8_t {
  PassThrough = 0,
  BlockAll = 1,
  BlockHover = 2,
  BlockScroll = 3,
  BlockScrollX = 4,
  BlockScrollY = 5
};

struct Hitbox {
  HitboxId id {};
  geometry::Bounds<geometry::Pixels> bounds {};
  // Logical pixels: the translation is divided by the scale factor.
  scene::Transformation transform {};
  scene::ContentMask content_mask {};
  HitboxBlocking blocking { HitboxBlocking::PassThrough };
};

struct HitTest {
  // The last registered hitbox first.
  std::vector<HitboxId> ids;
  std::size_t hover_count { 0 };
  std::size_t scroll_x_count { 0 };
  std::size_t scroll_y_count { 0 };
  friend bool operator==(const HitTest&, const HitTest&) = default;

  bool is_hovered(HitboxId id) const;
  bool takes_scroll_x(HitboxId id) const;
  bool takes_scroll_y(HitboxId id) const;
  bool contains(HitboxId id) const;
};

HitTest hit_test(std::span<const Hitbox> hitboxes, geometry::Point<geometry::Pixels> point);

}  // namespace loom::window
