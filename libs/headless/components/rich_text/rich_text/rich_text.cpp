#include "headless/components/rich_text/rich_text/rich_text.h"

#include "headless/components/element_state_entity.h"
#include "headless/components/rich_text/rich_text/xelement/carry_code_layouts.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markup_history.h"
#include "headless/components/rich_text/rich_text/xrenderer/copy.h"
#include "loom/window/paint_request.h"
#include "xstd/total_order.h"

namespace headless::components::rich_text::rich_text {

namespace {

using loom::geometry::Pixels;

// What the element keeps from frame to frame beside its renderer: the
// converted source and the blocks' cells.
struct RichTextCache {
  xstd::SharedString text;
  RichTextMarkups markups;
  markdown::MarkupHistory history;
  std::vector<xelement::CachedBlock> blocks;
  std::shared_ptr<TextSelectionState> selection;
  std::optional<loom::focus::FocusHandle> focus;
};

}  // namespace

RichText::RichText(loom::element::ElementId id, xstd::SharedString text) : m_id(std::move(id)), m_text(std::move(text)) {}

std::pair<loom::element::LayoutId, RichText::RequestLayoutState> RichText::request_layout(
    const std::optional<loom::element::GlobalElementId>& gid, loom::window::Window& window, loom::app::App& app) {
  RequestLayoutState state;
  auto renderer = element_state_entity<RichTextRenderer>(m_id, window, app);
  window.with_element_state<RichTextCache>(*gid, [&](std::optional<RichTextCache> kept, loom::window::Window&) {
    RichTextCache cache = kept ? std::move(*kept) : RichTextCache {};
    if (!cache.markups || cache.text.view() != m_text.view()) {
      cache.markups = cache.history.update(m_text, [&](std::vector<RichTextMarkup>& fresh) {
        if (cache.markups) xelement::carry_code_layouts(*cache.markups, cache.text.view(), fresh, m_text.view());
      });
      cache.text = m_text;
    } else {
      cache.history.settle();
    }
    if (m_text_selection) cache.selection = m_text_selection;
    if (!cache.selection) cache.selection = std::make_shared<TextSelectionState>();
    if (m_selection_color) cache.selection->color = *m_selection_color;
    if (!cache.focus) cache.focus = app.focus_handle();
    xelement::BuiltRichText built = xelement::build_rich_text(*cache.markups, m_text.view(), m_builders, cache.blocks);
    cache.blocks = std::move(built.cache);
    state.child = std::move(built.root);
    state.blocks = std::move(built.blocks);
    state.links = std::move(built.links);
    state.markups = cache.markups;
    app.update_entity(renderer, [&](RichTextRenderer& r, loom::app::Context<RichTextRenderer>&) {
      r.text.set(m_text);
      r.rich_text_markups.set(cache.markups);
      r.focus_handle.set(*cache.focus);
      r.text_selection.set(cache.selection);
      r.is_selectable = m_selectable;
    });
    return std::pair(std::monostate {}, std::move(cache));
  });
  state.renderer = renderer;
  const loom::element::LayoutId layout_id = state.child.request_layout(window, app);
  return {layout_id, std::move(state)};
}

RichText::PrepaintState RichText::prepaint(const std::optional<loom::element::GlobalElementId>&,
                                           loom::element::Bounds<loom::element::Pixels> bounds,
                                           RequestLayoutState& state, loom::window::Window& window,
                                           loom::app::App& app) {
  (void)state.child.prepaint(window, app);
  PrepaintState out {window.insert_hitbox(bounds, loom::window::HitboxBlocking::PassThrough),
                     RichTextLayout(state.markups, std::move(state.blocks), std::move(state.links))};
  app.update_entity(*state.renderer, [&](RichTextRenderer& r, loom::app::Context<RichTextRenderer>&) {
    r.autoscroll(out.layout, window);
  });
  return out;
}

void RichText::paint_selection(const RichTextRenderer& renderer, const RichTextLayout& layout,
                               loom::window::Window& window) {
  TextSelectionState& selection = *renderer.text_selection.get();
  selection.selection_rows.clear();
  if (!selection.range || selection.range->start.utf8_ix == selection.range->end.utf8_ix) return;
  const std::size_t a = selection.range->start.utf8_ix, b = selection.range->end.utf8_ix;
  // The ends as this frame laid them out (a resize moves them).
  auto start = layout.position_for_rich_text_utf8_ix(a).value_or(xelement::PositionResult {});
  auto end = layout.position_for_rich_text_utf8_ix(b).value_or(xelement::PositionResult {});
  auto segments = layout.selection_segments(std::pair(a, b), start.position, end.position, end.height);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const auto& segment = segments[i];
    float left = segment.x, right = segment.x + segment.segment.width;
    if (i == 0) left = xstd::total_max(left, start.position.x.value);
    if (i + 1 == segments.size()) right = xstd::total_min(right, end.position.x.value);
    if (!xstd::total_less(left, right)) continue;
    selection.selection_rows.push_back({right - left, segment.segment.height, left, segment.y});
    window.paint_quad(loom::window::fill({{Pixels(left), Pixels(segment.y)}, {Pixels(right - left), Pixels(segment.segment.height)}},
                                         selection.color));
  }
}

void RichText::register_mouse_listeners(const loom::app::Entity<RichTextRenderer>& renderer,
                                        const PrepaintState& prepaint, loom::window::Window& window) {
  using loom::window::DispatchPhase;
  using Cx = loom::app::Context<RichTextRenderer>;
  const loom::window::HitboxId hit = prepaint.hitbox.id;
  const RichTextLayout& layout = prepaint.layout;
  window.on_mouse<loom::window::MouseDownEvent>(
      [renderer, layout, hit](const loom::window::MouseDownEvent& e, DispatchPhase phase, loom::window::Window& w,
                              loom::app::App& app) {
        app.update_entity(renderer, [&](RichTextRenderer& r, Cx& cx) {
          r.on_mouse_down(e, phase, w.is_hovered(hit), layout, w, cx);
        });
      });
  const bool is_link_hovered =
      window.is_hovered(hit) && layout.span_link_at(window.mouse_position()).has_value();
  window.on_mouse<loom::window::MouseMoveEvent>(
      [renderer, layout, hit, is_link_hovered](const loom::window::MouseMoveEvent& e, DispatchPhase phase,
                                               loom::window::Window& w, loom::app::App& app) {
        app.update_entity(renderer, [&](RichTextRenderer& r, Cx& cx) {
          r.on_mouse_move(e, phase, w.is_hovered(hit), is_link_hovered, layout, w, cx);
        });
      });
  window.on_mouse<loom::window::MouseUpEvent>(
      [renderer, layout, on_click = m_on_link_click](const loom::window::MouseUpEvent& e, DispatchPhase phase,
                                                      loom::window::Window& w, loom::app::App& app) {
        auto clicked = app.update_entity(renderer, [&](RichTextRenderer& r, Cx& cx) {
          return r.on_mouse_up(e, phase, layout, w, cx);
        });
        if (!clicked) return;
        if (on_click) {
          on_click(*clicked, w, app);
        } else {
          app.platform().open_url(clicked->view());
        }
      });
}

void RichText::paint(const std::optional<loom::element::GlobalElementId>&, loom::element::Bounds<loom::element::Pixels>,
                     RequestLayoutState& state, PrepaintState& prepaint, loom::window::Window& window,
                     loom::app::App& app) {
  const loom::app::Entity<RichTextRenderer>& renderer = *state.renderer;
  const RichTextRenderer& r = app.read_entity(renderer);
  paint_selection(r, prepaint.layout, window);
  // Requested before the children paint, so that a child's own cursor (a
  // code block's copy button) wins over the text's.
  const bool is_link_hovered =
      window.is_hovered(prepaint.hitbox.id) && prepaint.layout.span_link_at(window.mouse_position()).has_value();
  if (is_link_hovered) {
    window.request_cursor_style(loom::style::CursorStyle::PointingHand, prepaint.hitbox);
  } else if (m_selectable) {
    window.request_cursor_style(loom::style::CursorStyle::IBeam, prepaint.hitbox);
  }
  state.child.paint(window, app);
  window.register_focus(r.focus_handle.get());
  xrenderer::register_copy_actions(renderer, prepaint.layout, window);
  register_mouse_listeners(renderer, prepaint, window);
}

}  // namespace headless::components::rich_text::rich_text
