#pragma once
// AnyView: the type-erased handle of a view, an entity that renders itself
// into elements. A view with a cached style is laid out by its parent as one
// leaf and, while its bounds, clip and text style are unchanged and nothing
// it drew was notified, copies its previous frame's output instead of
// rendering again.
//
//   struct Row { element::AnyElement render(window::Window&, app::App&); };
//   auto view = components::AnyView::from(row_entity).cached(root_style);
//   parent.child(view.into_element());

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/element/drawable.h"
#include "loom/entity/any_entity.h"
#include "loom/style/style.h"
#include "loom/style/text_style.h"
#include "loom/window/frame.h"
#include "xstd/panic.h"

namespace loom::components {

using geometry::Bounds;
using geometry::Pixels;

// A cached view's root style, resolved once: the default style refined by
// it, and the layout engine's form of that.
// NOTE: the memo comes first, next to the shared count: a drawn view takes
// a share and reads the memo in the same breath, and both then sit in one
// cache line.
struct CachedViewStyle {
  explicit CachedViewStyle(style::StyleRefinement root) : refinement(std::move(root)) { style.refine(refinement); }
  // Filled by the first layout; single-threaded like the view.
  mutable xtaffy::EngineStyleMemo engine_style;
  style::StyleRefinement refinement;
  style::Style style;
};

class AnyView {
 public:
  using RenderFn = element::AnyElement (*)(const AnyView&, window::Window&, app::App&);

  AnyView(entity::AnyEntity entity, RenderFn render) : m_entity(std::move(entity)), m_render(render) {}
  // A view of V, whose `render(Window&, App&)` returns its element.
  template <class V>
  static AnyView from(const entity::Entity<V>& view);

  // The same view, cached with `root` as its root style.
  AnyView cached(style::StyleRefinement root) const {
    AnyView copy = *this;
    copy.m_cached_style = std::make_shared<const CachedViewStyle>(std::move(root));
    return copy;
  }
  entity::EntityId entity_id() const { return m_entity.entity_id(); }
  const entity::AnyEntity& entity() const { return m_entity; }
  const style::StyleRefinement* cached_style() const { return m_cached_style ? &m_cached_style->refinement : nullptr; }
  const CachedViewStyle* cached_view_style() const { return m_cached_style.get(); }
  element::AnyElement render(window::Window& window, app::App& app) const { return m_render(*this, window, app); }
  element::AnyElement into_element() const;
  // Lets the cached style go (a drawn view, once laid out, needs it no more).
  void drop_cached_style() { m_cached_style.reset(); }
  // As a builder of elements for tooltips, drags and prompts.
  window::ViewBuilder builder() const {
    return [view = *this](window::Window&, app::App&) { return view.into_element(); };
  }

 private:
  entity::AnyEntity m_entity;
  RenderFn m_render;
  std::shared_ptr<const CachedViewStyle> m_cached_style;
};

// The entities a cached view read while rendering, the first few inline: a
// view mostly reads only itself, and a hit then touches no other block.
class ViewAccessedEntities {
 public:
  void push_back(entity::EntityId id) {
    if (m_inline_count < kInline) {
      m_inline[m_inline_count++] = id;
    } else {
      m_more.push_back(id);
    }
  }
  std::span<const entity::EntityId> first() const { return {m_inline.data(), m_inline_count}; }
  const std::vector<entity::EntityId>& more() const { return m_more; }

 private:
  static constexpr std::size_t kInline = 2;
  std::array<entity::EntityId, kInline> m_inline {};
  std::size_t m_inline_count { 0 };
  std::vector<entity::EntityId> m_more;
};

// The view cache entry, kept under the view's global id. What a hit reads
// and writes comes first; the text style, read only when a refinement is in
// effect, is boxed (none: the default style).
struct ViewCacheEntry {
  Bounds<Pixels> bounds;
  scene::ContentMask content_mask;
  std::unique_ptr<const style::TextStyle> text_style;
  ViewAccessedEntities accessed_entities;
  window::IndexRange<window::PrepaintIndex> prepaint_range;
  window::IndexRange<window::PaintIndex> paint_range;
  // The draws that recorded the ranges: they can be copied only from the
  // frame of the last draw (a prepaint taken back leaves neither there).
  std::uint64_t prepainted_in { 0 };
  std::uint64_t painted_in { ~std::uint64_t {0} };
};
// NOTE: boxed, since the element-state store moves a state in and out
// several times per access and every cached view is accessed twice a frame.
struct ViewCacheState {
  std::unique_ptr<ViewCacheEntry> entry;
  ViewCacheEntry* operator->() const { return entry.get(); }
};

// The element a view becomes when drawn.
struct ViewElement {
  struct RequestLayoutState {
    std::optional<element::AnyElement> child;
  };
  struct PrepaintState {
    std::optional<element::AnyElement> child;
    // Where prepaint found the cache entry, for paint.
    window::ElementStatePlace cache_place;
  };
  AnyView view;
  // Whether the view is cached; its style goes once laid out, so that the
  // style's count is not touched again (by then out of cache) when the
  // frame's elements are dropped.
  bool cached { false };

  std::optional<element::ElementId> id() const { return element::ElementId::view(view.entity_id()); }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>& id,
                                                                  window::Window& window, app::App& app);
  PrepaintState prepaint(const std::optional<element::GlobalElementId>& id, Bounds<Pixels> bounds,
                         RequestLayoutState& state, window::Window& window, app::App& app);
  void paint(const std::optional<element::GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
             PrepaintState& prepaint, window::Window& window, app::App& app);
};

[[noreturn]] void panic_view_type(std::string_view expected);

template <class V>
element::AnyElement render_view(const AnyView& view, window::Window& window, app::App& app);

template <class V>
AnyView AnyView::from(const entity::Entity<V>& view) {
  return AnyView(view, &render_view<V>);
}

}  // namespace loom::components
