/*
 * Draws a view in three phases, with two paths through them. An uncached view renders during
 * layout, and its element passes from the layout state to the prepaint state and is then painted.
 * A cached one is laid out as a leaf from its root style and decides in prepaint: on a hit it
 * copies the last draw's output, on a miss it renders. Paint tells the two apart by whether
 * prepaint left a child, and completes the entry that the next draw checks.
 */
#include "loom/components/any_view.h"

#include "loom/app/app.h"
#include "loom/window/window.h"

namespace loom::components {

namespace {
geometry::Size<xtaffy::AvailableSpace> definite(geometry::Size<Pixels> size) {
  return {xtaffy::AvailableSpace::definite(size.width), xtaffy::AvailableSpace::definite(size.height)};
}
}  // namespace

void panic_view_type(std::string_view expected) {
  xstd::panic("the view's entity is not a " + std::string(expected));
}

// The flag is kept apart from the style because layout drops the style, while prepaint and paint
// still need to know.
element::AnyElement AnyView::into_element() const {
  return element::emplace_element<ViewElement>(*this, m_cached_style != nullptr);
}

std::pair<element::LayoutId, ViewElement::RequestLayoutState> ViewElement::request_layout(
    const std::optional<element::GlobalElementId>&, window::Window& window, app::App& app) {
  RequestLayoutState state;
  element::LayoutId layout_id;
  window.with_rendered_view(view.entity_id(), [&] {
    if (cached) {
      // `root` points into the shared style, so the share may go only after the layout request has
      // read it.
      const auto* root = view.cached_view_style();
      layout_id = window.request_leaf_layout(root->style, root->engine_style);
      view.drop_cached_style();
    } else {
      state.child = view.render(window, app);
      layout_id = state.child->request_layout(window, app);
    }
  });
  return {layout_id, std::move(state)};
}

ViewElement::PrepaintState ViewElement::prepaint(const std::optional<element::GlobalElementId>& id,
                                                 Bounds<Pixels> bounds, RequestLayoutState& state,
                                                 window::Window& window, app::App& app) {
  PrepaintState out;
  window.set_view_id(view.entity_id());
  window.with_rendered_view(view.entity_id(), [&] {
    if (state.child) {
      (void)state.child->prepaint(window, app);
      out.child = std::move(state.child);
      return;
    }
    if (!id) xstd::panic("a cached view has no global element id");
    window.with_element_state<ViewCacheState>(*id, out.cache_place, [&](std::optional<ViewCacheState> entry,
                                                                         window::Window& w) {
      const auto mask = w.content_mask();
      // Both stamps must name the draw just before this one: in draw 10 they must be 9, and an
      // entry prepainted in 9 but last painted in 8 misses.
      const std::uint64_t last_draw = w.draw_count() - 1;
      const bool hit = entry && entry->entry && (*entry)->prepainted_in == last_draw &&
                       (*entry)->painted_in == last_draw && (*entry)->bounds == bounds &&
                       (*entry)->content_mask == mask && w.text_style_is((*entry)->text_style.get()) &&
                       !w.dirty_views().contains(view.entity_id()) && !w.refreshing();
      if (hit) {
        auto start = w.prepaint_index();
        w.reuse_prepaint_range((*entry)->prepaint_range);
        // A hit runs no render, so the reads recorded by the earlier one are marked again here.
        app.entities().mark_accessed((*entry)->accessed_entities.first());
        if (!(*entry)->accessed_entities.more().empty()) app.entities().mark_accessed((*entry)->accessed_entities.more());
        (*entry)->prepaint_range = {start, w.prepaint_index()};
        (*entry)->prepainted_in = w.draw_count();
        return std::pair(std::monostate {}, std::move(*entry));
      }
      entry.reset();
      auto text_style = w.text_style_unless_default();
      const bool refreshing = w.refreshing();
      // Cached views nested in this one see the flag and miss, so they render afresh too; the old
      // value is put back below.
      w.set_refreshing(true);
      auto start = w.prepaint_index();
      // Taken before the render, so that the reads added by render and prepaint can be told from
      // earlier ones.
      auto before = app.entities().accessed();
      auto element = view.render(w, app);
      // The parent saw only a leaf, so the content is laid out here as its own root, in the bounds
      // that leaf was given.
      element.prepaint_as_root(bounds.origin, definite(bounds.size), w, app);
      // `painted_in` keeps its default until paint stamps it, so an entry prepainted but not
      // painted misses in the next draw.
      ViewCacheState fresh {std::make_unique<ViewCacheEntry>(ViewCacheEntry {
          bounds, mask, text_style ? std::make_unique<const style::TextStyle>(std::move(*text_style)) : nullptr, {},
          {start, w.prepaint_index()}, {}, w.draw_count()})};
      for (const auto& accessed : app.entities().accessed()) {
        if (!before.contains(accessed)) fresh->accessed_entities.push_back(accessed);
      }
      w.set_refreshing(refreshing);
      out.child = std::move(element);
      return std::pair(std::monostate {}, std::move(fresh));
    });
  });
  return out;
}

void ViewElement::paint(const std::optional<element::GlobalElementId>& id, Bounds<Pixels>, RequestLayoutState&,
                        PrepaintState& prepaint, window::Window& window, app::App& app) {
  window.with_rendered_view(view.entity_id(), [&] {
    if (!cached) {
      if (!prepaint.child) xstd::panic("an uncached view has no rendered element");
      prepaint.child->paint(window, app);
      return;
    }
    if (!id) xstd::panic("a cached view has no global element id");
    window.with_element_state<ViewCacheState>(*id, prepaint.cache_place, [&](std::optional<ViewCacheState> entry,
                                                                              window::Window& w) {
      // Prepaint stores an entry on a hit and on a miss, so paint must follow it under the same
      // id.
      if (!entry || !entry->entry) xstd::panic("a cached view paints without its cache entry");
      auto start = w.paint_index();
      if (prepaint.child) {
        const bool refreshing = w.refreshing();
        w.set_refreshing(true);
        prepaint.child->paint(w, app);
        w.set_refreshing(refreshing);
      } else {
        // The entry's range is then moved to where the copy sits in this frame, for the next draw
        // to copy from.
        w.reuse_paint_range((*entry)->paint_range);
      }
      (*entry)->paint_range = {start, w.paint_index()};
      (*entry)->painted_in = w.draw_count();
      return std::pair(std::monostate {}, std::move(*entry));
    });
  });
}

}  // namespace loom::components
