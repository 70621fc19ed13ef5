#include "headless/components/scrollbar/scrollbar_handle.h"

#include <cmath>

namespace headless::components::scrollbar {

namespace {
loom::components::ScrollHandle base_of(const ScrollbarHandle::Variant& v) {
  if (const auto* list = std::get_if<uniform_list::UniformListScrollHandle>(&v)) return list->base_handle();
  return std::get<loom::components::ScrollHandle>(v);
}
}  // namespace

Size<Pixels> ScrollbarHandle::max_offset() const {
  if (auto list = list_state()) return {Pixels(0), list->max_offset_height()};
  return base_of(m_handle).max_offset();
}

Bounds<Pixels> ScrollbarHandle::bounds() const {
  if (auto list = list_state()) return list->viewport_bounds();
  return base_of(m_handle).bounds();
}

Point<Pixels> ScrollbarHandle::offset() const {
  if (auto list = list_state()) return list->scrollbar_offset();
  return base_of(m_handle).offset();
}

void ScrollbarHandle::set_offset(Point<Pixels> offset) const {
  // NOTE: a NaN or infinite position from a pointer or a wheel would be
  // stored and spread to every later frame; it means "no move".
  if (auto list = list_state()) {
    if (std::isfinite(offset.y.value)) list->set_scrollbar_offset(offset.y);
    return;
  }
  auto handle = base_of(m_handle);
  Point<Pixels> current = handle.offset();
  if (!std::isfinite(offset.x.value)) offset.x = current.x;
  if (!std::isfinite(offset.y.value)) offset.y = current.y;
  handle.set_offset(offset);
}

}  // namespace headless::components::scrollbar
