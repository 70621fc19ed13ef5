/*
 * Keeps the sidebar's width in step between the tween, the user's drags and the resizer's own
 * record of the pane. SidebarMotion::request_layout moves the panels and settings of each layout
 * into a lasting SidebarMotionRenderer, whose render ticks the tween, writes the width to the pane
 * and passes the panels on to the resizer. The drag callbacks copy the pane's size back as the
 * width to open to. A toggle, from a click or a short drag, flips the collapsed flag and gives the
 * tween a new target.
 */
#include "quorvel-ui/components/sidebar/sidebar_motion.h"

#include <cmath>

#include "headless/components/element_state_entity.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/components/any_view_render.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace quorvel_ui::components::sidebar::sidebar_motion {

namespace {

using loom::app::App;
using loom::app::Entity;
using loom::window::Window;

constexpr const char* kRendererTarget = "quorvel_ui::components::sidebar::sidebar_motion::xrenderer";

std::optional<Entity<hr::ResizableRenderer>> sidebar_pane(const Entity<hr::ResizerRenderer>& resizer,
                                                          const loom::element::ElementId& id, App& app) {
  return resizer.read(app).resizable(id);
}

// The sidebar pane's size, when it has a usable one.
std::optional<float> sidebar_size(const Entity<hr::ResizerRenderer>& resizer, const loom::element::ElementId& id, App& app) {
  auto pane = sidebar_pane(resizer, id, app);
  if (!pane) return std::nullopt;
  const std::optional<float> size = pane->read(app).size;
  // A NaN or infinite size counts as none, since the callbacks would otherwise store it as the
  // width and feed it to the tween.
  if (!size || !std::isfinite(*size)) return std::nullopt;
  return size;
}

void set_sidebar_size(const Entity<hr::ResizerRenderer>& resizer, const loom::element::ElementId& id, float size, App& app) {
  // Without a pane the size is dropped here; render also passes it on as the panel's default size.
  if (auto pane = sidebar_pane(resizer, id, app)) {
    pane->update(app, [&](hr::ResizableRenderer& r, auto&) { r.size = size; });
  }
}

// Each drag move: the dragged width is the one to open to.
hr::ResizeCallback sidebar_store_width(loom::element::ElementId id, loom::entity::WeakEntity<SidebarMotionRenderer> weak) {
  // The renderer is held weakly, so a callback that outlives it finds nothing to upgrade and
  // returns.
  return [id = std::move(id), weak](const Entity<hr::ResizerRenderer>& resizer, App& app) {
    const auto size = sidebar_size(resizer, id, app);
    auto renderer = weak.upgrade();
    if (!size || !renderer) return;
    renderer->update(app, [&](SidebarMotionRenderer& r, auto&) {
      r.width = *size;
      r.restore_width = *size;
    });
  };
}

// The end of a drag below 100 px: collapsed from where it was dropped.
hr::ResizeCallback sidebar_collapse_when_narrow(loom::element::ElementId id,
                                                loom::entity::WeakEntity<SidebarMotionRenderer> weak) {
  return [id = std::move(id), weak](const Entity<hr::ResizerRenderer>& resizer, App& app) {
    const auto size = sidebar_size(resizer, id, app);
    auto renderer = weak.upgrade();
    // The limit itself stays open: a drop at 100 keeps the sidebar, one at 99 collapses it.
    if (!size || *size >= kCollapseBelow || !renderer) return;
    const auto now = app.background_executor().now();
    renderer->update(app, [&](SidebarMotionRenderer& r, auto& cx) {
      r.width = *size;
      r.restore_width = *size;
      // The tween does not follow drags, so it is first moved to the dropped width. For an open
      // sidebar dragged from 300 to 80, the collapse then runs from 80 to 0 instead of starting at
      // 300, and the next toggle opens to 80.
      if (r.motion_started) r.width_motion.jump(*size);
      r.toggle(now);
      cx.notify();
    });
  };
}

}  // namespace

headless::components::motion::Tween sidebar_width_tween() { return headless::components::motion::ease_in_out_tween(0.25f); }

// Before the first render collapsed may be unset, and the flip then starts from the default. The
// tween is left alone until it has started, because render places it by the flag. Later, with a
// width of 300, opening aims at 300 and collapsing at 0. The caller must notify to get the frame
// that ticks it.
void SidebarMotionRenderer::toggle(loom::platform::Instant now) {
  const bool was_collapsed = is_collapsed();
  collapsed = !was_collapsed;
  const float target = was_collapsed ? width.value_or(0) : 0;
  if (motion_started) width_motion.animate_to(target, now);
}

loom::element::AnyElement SidebarMotionRenderer::render(Window& window, App& app) {
  hr::Resizer drawn = resizer ? std::move(*resizer) : hr::Resizer(loom::element::ElementId::name("resizer"));
  // A moved-from optional still holds a value, so it is reset; a render with no new layout before
  // it then falls back on a plain resizer.
  resizer.reset();
  if (!resizer_renderer_entity) xstd::panic("resizer_renderer_entity must be initialized by init");
  const Entity<hr::ResizerRenderer> resizer_renderer = *resizer_renderer_entity;
  // The default is fixed into the state at the first render; later changes to it have no effect on
  // this renderer.
  if (!collapsed) collapsed = props.default_collapsed;
  const auto now = app.background_executor().now();
  if (!motion_started) {
    // The first render jumps straight to the open or shut width, so the sidebar does not animate
    // as it appears.
    width_motion.jump(*collapsed ? 0 : width.value_or(0));
    motion_started = true;
  }
  // Read before the tick, so that the frame in which the tween ends still writes its final value
  // to the pane. Testing running alone would leave the pane at the width of the frame before.
  const bool was_at_rest = width_motion.at_rest();
  const bool running = width_motion.tick(now, app);
  if (running || !was_at_rest) {
    const float value = width_motion.current();
    XLOG_DEBUG(kRendererTarget, "animated_width={}", value);
    set_sidebar_size(resizer_renderer, props.sidebar_panel_id, value, app);
    // Each moving frame asks for the next one; once the tween rests, this branch is skipped and
    // the requests stop.
    window.schedule_redraw_next_frame();
  }
  // NOTE: settled and collapsed, the pane stays shut whatever a layout pass did.
  if (*collapsed && width_motion.at_rest()) {
    set_sidebar_size(resizer_renderer, props.sidebar_panel_id, 0, app);
    // toggle takes its opening target from width, so it must hold the last open width even while
    // the pane is at 0.
    width = restore_width;
  }

  // NOTE: the builders change the resizer in place; their results are dropped.
  (void)std::move(drawn).with_axis(headless::components::Axis::Horizontal).renderer(resizer_renderer);
  if (sidebar_panel) {
    // The minimum of 0 below lets the pane shut completely.
    const float size = *collapsed && width_motion.at_rest() ? 0 : width_motion.current();
    (void)std::move(drawn).child(std::move(*sidebar_panel).with_id(props.sidebar_panel_id).default_size(size).min_size(0.0f));
    sidebar_panel.reset();
  }
  (void)std::move(drawn)
      .on_resize(sidebar_store_width(props.sidebar_panel_id, self))
      .on_resize_end(sidebar_collapse_when_narrow(props.sidebar_panel_id, self));
  // Added after the sidebar, so the sidebar is the first child and the others keep the caller's
  // order.
  for (auto& p : panels) (void)std::move(drawn).child(std::move(p));
  panels.clear();
  return std::move(drawn).into_element();
}

std::pair<loom::element::LayoutId, loom::components::DelegatingElement::RequestLayoutState> SidebarMotion::request_layout(
    const std::optional<loom::element::GlobalElementId>&, Window& window, App& app) {
  // An entity given by the owner wins over the one in the element state, so a toggle elsewhere can
  // act on the same renderer.
  Entity<SidebarMotionRenderer> r = renderer ? *renderer : with_element_state_sidebar_motion_renderer(element_id, window, app);
  Entity<hr::ResizerRenderer> rr =
      resizer_renderer ? *resizer_renderer
                       : headless::components::named_element_state_entity<hr::ResizerRenderer>(
                             element_id, "resizer_renderer", window, app, [] { return hr::ResizerRenderer {}; });
  // Only the inputs are replaced here; the width, the collapsed flag and the tween carry over from
  // earlier layouts. This must come before the view is laid out, as render panics without the
  // resizer's entity and draws the panels moved in here.
  r.update(app, [&](SidebarMotionRenderer& s, auto&) {
    s.props = SidebarMotionProps {default_width, sidebar_panel_id, default_collapsed};
    s.resizer = std::move(resizer);
    s.sidebar_panel = std::move(sidebar_panel);
    s.panels = std::move(panels);
    s.resizer_renderer_entity = rr;
    s.self = r.downgrade();
    // The default width counts once: with a default of 300 and a drag to 240, later layouts keep
    // 240. With no default the width starts at 0.
    if (!s.width) {
      s.width = default_width.value_or(0);
      s.restore_width = *s.width;
    }
  });
  return layout_child(loom::components::AnyView::from(r).into_element(), window, app);
}

Entity<SidebarMotionRenderer> with_element_state_sidebar_motion_renderer(const loom::element::ElementId& id, Window& window,
                                                                         App& app) {
  return headless::components::element_state_entity<SidebarMotionRenderer>(id, window, app,
                                                                           [] { return SidebarMotionRenderer {}; });
}

std::function<void(const loom::components::ClickEvent&, Window&, App&)> toggle_sidebar_on_click(
    Entity<SidebarMotionRenderer> renderer) {
  return [renderer](const loom::components::ClickEvent&, Window& window, App& app) {
    const auto now = app.background_executor().now();
    renderer.update(app, [&](SidebarMotionRenderer& r, auto& cx) {
      r.toggle(now);
      // toggle only changes state; the notification brings the render that ticks the tween.
      cx.notify();
    });
    window.stop_propagation();
  };
}

loom::tooltip::TooltipBuilder toggle_sidebar_tooltip() {
  return headless::components::tooltip::text_tooltip_builder(xstd::SharedString("Toggle sidebar"));
}

}  // namespace quorvel_ui::components::sidebar::sidebar_motion
