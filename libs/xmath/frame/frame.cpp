#include "xmath/frame/frame.h"

namespace xmath::frame {

void Frame::push_frame(Point at, const Frame& frame) {
  m_items.reserve(m_items.size() + frame.m_items.size());
  for (const auto& [position, item] : frame.m_items) m_items.emplace_back(Point {at.x + position.x, at.y + position.y}, item);
}

void Frame::push_frame(Point at, Frame&& frame) {
  if (m_items.empty() && at == Point {}) {
    m_items = std::move(frame.m_items);
    return;
  }
  m_items.reserve(m_items.size() + frame.m_items.size());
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
