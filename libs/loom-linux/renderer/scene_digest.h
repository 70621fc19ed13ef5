#pragma once
// SceneDigest: a frame's primitives as the renderer draws them, in draw
// order, each reduced to a hash of everything that decides its pixels and
// the device pixels it can touch. Two frames' digests tell which pixels of
// the kept frame the next one changes (frame_changes.h); the extents also
// let a partial draw skip the records outside the pixels it shades.
//
// Each item also keeps where it stands apart from what it is (its place),
// so that the kept frame moved by a scroll can be compared with the next
// one (scroll_copy.h).

#include <array>
#include <cstdint>
#include <vector>

#include "loom-linux/renderer/device_rect.h"
#include "loom/scene/scene.h"

namespace loom_linux::renderer {

struct DigestItem {
  // Equal only for records drawn alike (their draw order left out: it is
  // the item's place in the list).
  std::uint64_t hash { 0 };
  DeviceRect extent;
};

// What a move changes of an item, and what it does not.
struct ItemPlace {
  // A hash of all but the positions below; 0 for an item that cannot be
  // compared moved (paths, video, glass, transformed records).
  std::uint64_t shape { 0 };
  // Its bounds' origin, and a second origin (a shadow's element), in
  // device pixels.
  float x { 0 };
  float y { 0 };
  float x2 { 0 };
  float y2 { 0 };
  bool has_origin2 { false };
  loom::scene::ContentMask mask {};
  // A quad of one solid colour, no border and no transform draws that
  // colour alone over this rectangle (inside its corners' curves);
  // `colour` hashes what it draws there. Empty for every other item.
  DeviceRect interior;
  std::uint64_t colour { 0 };
  // Whether every edge its pixels are shaded from (its box's rows, its
  // mask's edges where they cut it) lies on a grid of 1/64 pixel: only
  // then does a whole-pixel move shade exactly the same pixels, moved.
  // A box ending at 211.6 rounds apart at 211.6 and at 216.6.
  bool moves_exactly { false };

  bool square_mask() const;
};

struct SceneDigest {
  // One item per record, but one per path batch, whose paths are drawn
  // together.
  std::vector<DigestItem> items;
  // Each record's extent, by primitive kind and place in its list.
  std::array<std::vector<DeviceRect>, 9> extents;
  // Glass reads the frame drawn beneath it: such frames are drawn whole.
  bool has_glass { false };

  // Made anew for the scene, keeping the storage. Video frames never
  // match another frame's: their pictures change under the same record.
  void build(const loom::scene::Scene& scene, std::uint64_t frame_serial);
  const std::vector<DeviceRect>& extents_of(loom::scene::PrimitiveKind kind) const {
    return extents[std::size_t(kind)];
  }
  // The place of items[i].
  const ItemPlace& place(std::size_t i) const;

 private:
  // Each list's places and hashes before they are put in draw order, kept
  // for their storage.
  std::array<std::vector<ItemPlace>, 9> m_kind_places;
  std::array<std::vector<std::uint64_t>, 9> m_kind_hashes;
  // Beside `items`: the kind and the place in its list of each, a path
  // batch's as none.
  std::vector<std::uint32_t> m_item_records;
};

// The hash an item's place and shape give: its digest hash. Moved down by
// `dy` and seen only inside `within` (a square mask cut to it, a quad that
// covers it in one colour as that colour), an item hashes as the moved
// copy of any item that draws the same pixels there. Items of no shape
// get `unique`.
std::uint64_t place_hash(const ItemPlace& place, float dy, const DeviceRect* within, std::uint64_t unique);

}  // namespace loom_linux::renderer
