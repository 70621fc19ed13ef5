#pragma once
// The pixels two frames' digests may differ in. A pixel keeps its value
// when the primitives covering it are the same, drawn in the same order;
// so the items kept are the longest run common to both frames in order
// (equal hashes, matched first to first), and every other item, one the
// new frame lacks, adds or draws in another order, damages its extent in
// the frame it is in.

#include <cstdint>
#include <span>
#include <vector>

#include "loom-linux/renderer/damage_region.h"
#include "loom-linux/renderer/scene_digest.h"

namespace loom_linux::renderer {

// `added`, when given, gets the places in `after` of the items the kept
// frame did not hold.
void add_changes(std::span<const DigestItem> before, std::span<const DigestItem> after, DamageRegion& damage,
                 std::vector<std::uint32_t>* added = nullptr);

}  // namespace loom_linux::renderer
