#pragma once
// UniformListScrollHandle: the shared state between a uniform list, its
// owner and a scrollbar. The owner records a scroll-to-item request; the
// list takes it at its next prepaint and writes what it laid out.

#include <memory>
#include <optional>

#include "headless/components/uniform_list/uniform_list_math.h"
#include "loom/components/scroll_handle.h"
#include "loom/geometry/geometry.h"

namespace headless::components::uniform_list {

struct ItemSize {
  // The padded viewport.
  loom::geometry::Size<loom::geometry::Pixels> item;
  loom::geometry::Size<loom::geometry::Pixels> contents;
};

struct UniformListScrollState {
  std::optional<ScrollToItem> pending_scroll;
  loom::components::ScrollHandle base_handle;
  std::optional<ItemSize> last_item_size;
  // Index 0 at the bottom.
  bool y_flipped { false };
};

class UniformListScrollHandle {
 public:
  UniformListScrollHandle() : m_state(std::make_shared<UniformListScrollState>()) {}

  UniformListScrollState& state() const { return *m_state; }
  // A handle of the scrolled element, for the list's interactivity to track.
  loom::components::ScrollHandle base_handle() const { return m_state->base_handle; }
  void scroll_to_item(std::size_t index, ScrollStrategy strategy, std::size_t offset = 0, bool strict = false) {
    m_state->pending_scroll = ScrollToItem {index, offset, strategy, strict};
  }
  std::optional<ScrollToItem> take_pending_scroll() const { return std::exchange(m_state->pending_scroll, std::nullopt); }
  friend bool operator==(const UniformListScrollHandle& a, const UniformListScrollHandle& b) {
    return a.m_state == b.m_state;
  }

 private:
  std::shared_ptr<UniformListScrollState> m_state;
};

}  // namespace headless::components::uniform_list
