#include "loom-linux/renderer/shelf_allocator.h"

namespace loom_linux::renderer {

std::int32_t shelf_bucket(std::int32_t height) {
  const std::int32_t step = height <= 64 ? 8 : 32;
  return (height + step - 1) / step * step;
}

std::optional<ShelfAllocation> ShelfAllocator::allocate(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0 || width > m_width || height > m_height) return std::nullopt;
  if (width == 0 || height == 0) return ShelfAllocation {m_next_id++, 0, 0};
  const std::int32_t bucket = shelf_bucket(height);
  // The lowest shelf of the bucket with room left.
  for (Shelf& shelf : m_shelves) {
    if (shelf.height == bucket && shelf.next_x + width <= m_width) {
      const ShelfAllocation placed {m_next_id++, shelf.next_x, shelf.y};
      shelf.next_x += width;
      return placed;
    }
  }
  // A new shelf; the last one may be cut to what is left of the texture.
  std::int32_t shelf_height = bucket;
  if (m_next_y + shelf_height > m_height) shelf_height = m_height - m_next_y;
  if (shelf_height < height) return std::nullopt;
  m_shelves.push_back({m_next_y, shelf_height, width});
  const ShelfAllocation placed {m_next_id++, 0, m_next_y};
  m_next_y += shelf_height;
  return placed;
}

}  // namespace loom_linux::renderer
