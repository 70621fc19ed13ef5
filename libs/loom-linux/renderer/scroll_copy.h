#pragma once
// Scrolling by copy. When a frame's content under one square mask moved by
// whole pixels (a list scrolled, a card slid), the kept frame's pixels
// where it now stands are copied by that offset and only what the move does
// not explain is shaded: the strip that came into view, what it uncovered,
// and whatever else changed. What the copy explains is decided the
// way frame changes are (frame_changes.h): the kept frame's items moved
// down by the offset against the new frame's, both seen only inside the
// rectangle copied to, where a mask is only its part there and a quad of
// one colour that covers all of it is just that colour.

#include <cstdint>
#include <optional>
#include <vector>
#include <span>

#include "loom-linux/renderer/damage_region.h"
#include "loom-linux/renderer/scene_digest.h"

namespace loom_linux::renderer {

struct ScrollCopy {
  // The pixels of `to` come from `to` moved up by `dy` in the kept frame.
  DeviceRect to;
  std::int32_t dy { 0 };
  DeviceRect from() const { return to.moved(0, -dy); }
  friend bool operator==(const ScrollCopy&, const ScrollCopy&) = default;
};

// The moves most of the added items (places in `after`) show against the
// kept frame's items of the same shape under the same mask, the most shown
// first; none when no whole-pixel vertical move shows.
std::vector<ScrollCopy> find_scrolls(const SceneDigest& before, const SceneDigest& after,
                                     std::span<const std::uint32_t> added, const DeviceRect& frame);

// What the copy leaves to shade inside `copy.to`.
void add_changes_after_copy(const SceneDigest& before, const SceneDigest& after, const ScrollCopy& copy,
                            DamageRegion& damage);

}  // namespace loom_linux::renderer
