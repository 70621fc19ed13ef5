#pragma once
// A shelf packer for one atlas texture: rectangles go left to right on
// horizontal shelves whose heights are rounded up to buckets, so similar
// glyph heights share a shelf. Space is never handed back: an atlas texture
// goes away whole once its last tile is removed.

#include <cstdint>
#include <optional>
#include <vector>

namespace loom_linux::renderer {

struct ShelfAllocation {
  std::uint32_t id { 0 };
  std::int32_t x { 0 };
  std::int32_t y { 0 };
};

class ShelfAllocator {
 public:
  ShelfAllocator(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {}

  // Nothing when the size does not fit; an empty size takes no room.
  std::optional<ShelfAllocation> allocate(std::int32_t width, std::int32_t height);

 private:
  struct Shelf {
    std::int32_t y;
    std::int32_t height;
    std::int32_t next_x;
  };
  std::int32_t m_width;
  std::int32_t m_height;
  std::int32_t m_next_y { 0 };
  std::uint32_t m_next_id { 1 };
  std::vector<Shelf> m_shelves;
};

// Shelf heights: multiples of 8 up to 64, of 32 above.
std::int32_t shelf_bucket(std::int32_t height);

}  // namespace loom_linux::renderer
