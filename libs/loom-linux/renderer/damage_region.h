#pragma once
// DamageRegion: the pixels of a kept frame that the next one must shade
// anew, gathered as rectangles and merged into the few that a frame draws
// its scene into, one pass each.

#include <cstddef>
#include <vector>

#include "loom-linux/renderer/device_rect.h"

namespace loom_linux::renderer {

class DamageRegion {
 public:
  void add(const DeviceRect& rect) {
    if (!rect.empty()) m_rects.push_back(rect);
  }
  bool empty() const { return m_rects.empty(); }
  // As added.
  const std::vector<DeviceRect>& rects() const { return m_rects; }

  // At most `max_rects` rectangles inside `frame` covering every pixel
  // added: overlapping or nearby ones merge, since each pass costs a walk of
  // the scene; the whole frame when the damage covers most of it anyway.
  std::vector<DeviceRect> merged(const DeviceRect& frame, std::size_t max_rects) const;

 private:
  std::vector<DeviceRect> m_rects;
};

}  // namespace loom_linux::renderer
