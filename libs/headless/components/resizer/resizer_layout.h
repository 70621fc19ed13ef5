#pragma once
// The arithmetic of the resizer: one size per pane along the group's axis,
// kept in whole pixels (halves rounded away from zero).
//
// The layout pass gives unsized panes an equal share of the room the sized
// ones leave, then spreads any difference between the group's size and the
// sum over the flexible panes (all panes when none is flexible). A drag
// moves the boundary after the dragged pane to the pointer, taking space
// from or giving it to the panes nearest the boundary first, each within
// its minimum and maximum.
//
// Only the panes among the resizer's current children take part: a pane
// that left keeps its stored size for its return but holds no room.

#include <optional>
#include <span>
#include <vector>

namespace headless::components::resizer {

struct PaneSize {
  std::optional<float> size;
  std::optional<float> min_size;
  std::optional<float> max_size;
  bool flexible { false };

  // An absent (or unusable) size counts as 0.
  float value() const;
};

// The pass run with the resizer's laid-out size; `panes` in index order.
// A size of 0 (or not finite) leaves every pane alone.
void resizer_layout_pass(std::span<PaneSize* const> panes, float resizer_size);

// Spreads `target` over `panes` (nearest the boundary first) and returns
// their new total. NOTE: a pane never goes below 0, whatever its minimum.
float distribute_size(std::span<PaneSize* const> panes, float target);

// A pointer move while the pane at `dragged` (position in `panes`, index
// order) is being resized: `resizing_size` is the pointer's distance from
// the resizer's start, `size` the resizer's length. The last pane's handle
// moves nothing.
void resizer_drag(std::span<PaneSize* const> panes, std::size_t dragged, float resizing_size, float size);

}  // namespace headless::components::resizer
