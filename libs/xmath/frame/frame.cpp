#include "xmath/frame/frame.h"
#include <algorithm>

namespace xmath::frame {

namespace {
// Reserving exactly what a push needs would reallocate on every push and
// make a long row quadratic; growth stays geometric.
void make_room(auto& items, std::size_t more) {
  const std::size_t needed = items.size() + more;
  if (needed > items.capacity()) items.reserve(std::max(needed, items.capacity() * 2));
}
}  // namespace

void Frame::push_frame(Point at, const Frame& frame) {
  make_room(m_items, frame.m_items.size());
  for (const auto& [position, item] : frame.m_items) m_items.emplace_back(Point {at.x + position.x, at.y + position.y}, item);
}

void Frame::push_frame(Point at, Frame&& frame) {
  if (m_items.empty() && at == Point {}) {
    m_items = std::move(frame.m_items);
    return;
  }
  make_room(m_items, frame.m_items.size());
  for (auto& [position, item] : frame.m_items)
    m_items.emplace_back(Point {at.x + position.x, at.y + position.y}, std::move(item));
}

void Frame::translate(Point by) {
  for (auto& [position, item] : m_items) {
    position.x += by.x;
    position.y += by.y;
  }
}

}  // namespace xmath::frame
