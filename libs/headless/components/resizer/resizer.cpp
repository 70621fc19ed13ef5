/*
 * Lays out panes in a row or column and lets the user drag the boundaries between them. Render
 * builds a flex box from a bounds probe, the panes with their handles, and a listener element.
 * Sizes live in entities, not in the elements: render turns them into styles, layout_pass fits
 * them to the measured room at prepaint, and a drag rewrites them. A handle only records which
 * pane is being resized in the ResizerRenderer entity; the window listeners of ResizerElement read
 * that id, resize on each move and clear it on release.
 */
#include "headless/components/resizer/resizer.h"

#include <memory>

#include <fmt/format.h>

#include "headless/components/lengths.h"
#include "headless/components/bounds_probe.h"
#include "headless/components/element_state_entity.h"
#include "headless/components/resizer/resizer_components.h"
#include "loom/components/empty.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::resizer {

namespace {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::components::Div;
using loom::element::AnyElement;
using loom::element::ElementId;
using loom::geometry::Bounds;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::geometry::Pixels;
using loom::geometry::Point;
using loom::style::StyleRefinement;
using loom::window::DispatchPhase;
using loom::window::Window;

constexpr std::string_view kRendererTarget = "headless::components::resizer::resizer::xrenderer";
constexpr std::string_view kElementTarget = "headless::components::resizer::resizer::xelement";
constexpr std::string_view kResizableTarget = "headless::components::resizer::resizable::xrenderer";


// The value a resize handle's drag carries; the drag shows nothing.
struct ResizeDragToken {};

// The layout pass, at every prepaint with the resizer's bounds.
void layout_pass(const Entity<ResizerRenderer>& renderer, Axis axis, const Bounds<Pixels>& bounds, Window& window,
                 App& app) {
  std::vector<Entity<ResizableRenderer>> panes;
  app.update_entity(renderer, [&](ResizerRenderer& r, Context<ResizerRenderer>&) {
    // Stored even when no size changes, since the drag listener measures the pointer against these
    // bounds.
    r.bounds = bounds;
    panes = r.current_panes();
  });
  float resizer_size = axis == Axis::Horizontal ? bounds.size.width.value : bounds.size.height.value;
  std::vector<PaneSize> sizes = read_pane_sizes(panes, app);
  std::vector<PaneSize> before = sizes;
  // The pointers are taken once `sizes` is complete; adding an element later could move the
  // storage and leave them dangling.
  std::vector<PaneSize*> pointers;
  for (auto& s : sizes) pointers.push_back(&s);
  resizer_layout_pass(pointers, resizer_size);
  bool changed = false;
  for (std::size_t i = 0; i < sizes.size(); ++i) changed |= sizes[i].size != before[i].size;
  // Without this exit each pass would ask for another frame, and the redraws would not come to
  // rest.
  if (!changed) return;
  write_pane_sizes(panes, sizes, app);
  // NOTE: the new sizes show in the next frame's layout.
  redraw_after_frame(window, app);
}

// The invisible last child: the window listeners that follow a drag.
struct ResizerElement {
  struct RequestLayoutState {};
  struct PrepaintState {};
  std::vector<ResizeCallback> on_resize;
  std::vector<ResizeCallback> on_resize_end;
  Axis axis { Axis::Vertical };
  Entity<ResizerRenderer> renderer;

  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(const std::optional<loom::element::GlobalElementId>&,
                                                                        Window& window, App& app) {
    return {window.request_layout(loom::style::Style {}, {}, app), {}};
  }
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&,
                         Window&, App&) {
    return {};
  }
  void paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&, PrepaintState&,
             Window& window, App&) {
    // Registered on the window without a hitbox test, so a drag goes on when the pointer leaves
    // the narrow handle.
    window.on_mouse<loom::window::MouseMoveEvent>(
        [resize = on_resize, renderer = renderer, axis = axis](const loom::window::MouseMoveEvent& e,
                                                               DispatchPhase phase, Window& w, App& app) {
          if (phase != DispatchPhase::Bubble) return;
          const ResizerRenderer& r = renderer.read(app);
          if (!r.resizing_element_id) return;
          const auto& b = r.bounds;
          // Distance from the resizer's leading edge: with the left edge at 100 and the pointer at
          // 350 a horizontal resizer gets 250. A pointer before the edge gives a negative value.
          float resizing_size = axis == Axis::Horizontal ? e.position.x.value - b.origin.x.value
                                                         : e.position.y.value - b.origin.y.value;
          float size = axis == Axis::Horizontal ? b.size.width.value : b.size.height.value;
          XLOG_DEBUG(kElementTarget, "axis={}", axis_name(axis));
          XLOG_DEBUG(kElementTarget, "position.x={}", e.position.x.fmt_debug());
          XLOG_DEBUG(kElementTarget, "bounds.left={}", b.origin.x.fmt_debug());
          XLOG_DEBUG(kRendererTarget, "resizing_element_id={}", r.resizing_element_id->debug());
          XLOG_DEBUG(kRendererTarget, "resizing_size={}px", resizing_size);
          XLOG_DEBUG(kRendererTarget, "size={}px", size);
          // Among the current children only: a pane that left is no boundary.
          std::optional<std::size_t> dragged;
          for (std::size_t i = 0; i < r.children.size(); ++i) {
            if (r.children[i] == *r.resizing_element_id) dragged = i;
          }
          // A boundary can move only if another pane follows: of three children, indexes 0 and 1
          // pass and 2 does not. A pane no longer in the list leaves `dragged` empty and is
          // skipped as well.
          if (dragged && *dragged + 1 < r.children.size()) {
            auto panes = r.current_panes();
            std::vector<PaneSize> sizes = read_pane_sizes(panes, app);
            std::vector<PaneSize*> pointers;
            for (auto& s : sizes) pointers.push_back(&s);
            resizer_drag(pointers, *dragged, resizing_size, size);
            write_pane_sizes(panes, sizes, app);
            w.request_redraw();
          }
          // Runs for every move during a drag, also when no pane was resized above.
          for (const auto& f : resize) f(renderer, app);
        });
    window.on_mouse<loom::window::MouseUpEvent>(
        [end = on_resize_end, renderer = renderer](const loom::window::MouseUpEvent&, DispatchPhase phase, Window&,
                                                   App& app) {
          if (phase != DispatchPhase::Bubble) return;
          std::optional<ElementId> was;
          app.update_entity(renderer, [&](ResizerRenderer& r, Context<ResizerRenderer>&) {
            // Taking the id out ends the drag and tells whether there was one, so an ordinary
            // release reports nothing. The end callbacks run after this update has finished.
            was = std::exchange(r.resizing_element_id, std::nullopt);
          });
          if (!was) return;
          for (const auto& f : end) f(renderer, app);
        });
  }
};

// Kept in element state between frames. The flag sits behind a shared pointer so that listeners
// registered in different frames work on the same bool.
struct HandleState {
  std::shared_ptr<bool> pressed { std::make_shared<bool>(false) };
};

// The handle at a pane's trailing edge: a 1 px line in a 9 px grab area
// that starts the resize drag.
struct ResizableHandle {
  struct RequestLayoutState {
    AnyElement grab;
    std::shared_ptr<bool> pressed;
  };
  struct PrepaintState {};
  ElementId handle_id;
  Axis axis { Axis::Vertical };
  ElementId pane_id;
  // Without a link a drag still starts, but no resizer learns which pane it belongs to.
  std::optional<Entity<ResizerRenderer>> link;
  // Null selects the handle renderer of the ResizerComponents global.
  std::shared_ptr<HandleRenderer> handle_renderer;

  std::optional<ElementId> id() const { return handle_id; }

  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& gid, Window& window, App& app) {
    // The pressed flag is stored under the global id, so without one there is no key for it.
    if (!gid) xstd::panic("element id should be set for resizable handle");
    auto pressed = window.with_element_state<HandleState>(*gid, [](std::optional<HandleState> s, Window&) {
      HandleState state = s ? *s : HandleState {};
      return std::pair(state.pressed, state);
    });
    const auto& global = app.global<ResizerComponents>();
    // The line is 1 px thick along the axis and spans the pane across it, so a row of panes gets
    // upright lines.
    Div line = loom::components::div().style([&](StyleRefinement& s) {
      if (axis == Axis::Horizontal) {
        s.size.width = Length(Pixels(1));
        s.size.height = kFull;
      } else {
        s.size.width = kFull;
        s.size.height = Length(Pixels(1));
      }
    });
    const HandleRenderer& render = handle_renderer ? *handle_renderer : *global.handle_renderer;
    Div styled = render(std::move(line), window, app);

    auto on_start = [pane = pane_id, link = link](Point<Pixels>, Window& w, App& a) -> loom::window::ViewBuilder {
      w.stop_propagation();
      if (link) {
        // From here on the move listener of ResizerElement acts for this pane, until the release
        // clears the id.
        a.update_entity(*link, [&](ResizerRenderer& r, Context<ResizerRenderer>&) { r.resizing_element_id = pane; });
      }
      return [](Window&, App&) { return loom::components::empty(); };
    };
    // NOTE: the grab area needs an id of its own for the press and drag
    // state kept between frames.
    Div grab = loom::components::div()
                   .with_id(ElementId::name("grab"))
                   .style([&](StyleRefinement& s) {
                     s.position = loom::style::Position::Absolute;
                     s.flex_shrink = 0.0f;
                     if (axis == Axis::Horizontal) {
                       s.mouse_cursor = loom::style::CursorStyle::ResizeColumn;
                       s.inset.top = Length(Pixels(0));
                       s.inset.right = Length(Pixels(-4));
                       s.size.height = kFull;
                       s.padding.left = DefiniteLength(Pixels(4));
                       s.padding.right = DefiniteLength(Pixels(4));
                     } else {
                       s.mouse_cursor = loom::style::CursorStyle::ResizeRow;
                       s.inset.left = Length(Pixels(0));
                       s.inset.bottom = Length(Pixels(-4));
                       s.size.width = kFull;
                       s.padding.top = DefiniteLength(Pixels(4));
                       s.padding.bottom = DefiniteLength(Pixels(4));
                     }
                   })
                   .block_mouse()
                   .group("ResizableHandle")
                   .on_drag(ResizeDragToken {}, std::move(on_start))
                   .child(std::move(styled).into_element());
    RequestLayoutState state {std::move(grab).into_element(), std::move(pressed)};
    // The grab's layout id serves as the handle's own, so the bounds given to paint cover the
    // whole grab area.
    auto layout_id = state.grab.request_layout(window, app);
    return {layout_id, std::move(state)};
  }

  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState& state,
                         Window& window, App& app) {
    (void)state.grab.prepaint(window, app);
    return {};
  }

  void paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels> bounds, RequestLayoutState& state,
             PrepaintState&, Window& window, App& app) {
    state.grab.paint(window, app);
    window.on_mouse<loom::window::MouseDownEvent>(
        [pressed = state.pressed, bounds](const loom::window::MouseDownEvent& e, DispatchPhase phase, Window& w, App&) {
          if (phase != DispatchPhase::Bubble || !bounds.contains_point(e.position)) return;
          *pressed = true;
          w.request_redraw();
        });
    window.on_mouse<loom::window::MouseUpEvent>(
        [pressed = state.pressed](const loom::window::MouseUpEvent&, DispatchPhase, Window& w, App&) {
          // Neither position nor phase is checked, so a release outside the grab area clears the
          // flag too; the test limits redraws to releases that follow a press.
          if (!*pressed) return;
          *pressed = false;
          w.request_redraw();
        });
  }
};

}  // namespace

std::optional<ElementId> Resizer::id() const {
  return ElementId::name("headless::components::resizer::resizer::resizer::Resizer");
}

AnyElement Resizer::render(Window& window, App& app) {
  // A renderer set on the resizer takes precedence; otherwise one is kept in element state under
  // m_id, which carries the pane sizes from frame to frame.
  Entity<ResizerRenderer> renderer = m_renderer ? *m_renderer : element_state_entity<ResizerRenderer>(m_id, window, app);
  const Axis axis = m_axis;

  StyleRefinement modifiers;
  // Applied from back to front, so the front modifier runs last and has the final say on a field
  // that several set.
  for (auto it = m_style_modifiers.rbegin(); it != m_style_modifiers.rend(); ++it) modifiers = (*it)(std::move(modifiers));
  Div box = loom::components::div().with_id(m_id).style([&](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = axis == Axis::Horizontal ? loom::style::FlexDirection::Row : loom::style::FlexDirection::Column;
    s.justify_content = loom::style::AlignContent::Start;
    s.size.width = kFull;
    s.size.height = kFull;
    s.refine(modifiers);
    // Set after the modifiers, which can override the flex defaults above but not the position.
    s.position = loom::style::Position::Relative;
  });
  box.children.push_back(BoundsProbe::over_parent(
                                 [renderer, axis](const Bounds<Pixels>& b, Window& w, App& a) {
                                   layout_pass(renderer, axis, b, w, a);
                                 },
                                 ElementId::name("Bounded"))
                                 .into_element());

  std::vector<ElementId> ids;
  bool any_flexible = false;
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    Resizable& pane = m_children[i];
    // A pane without an id is known by its index, and its stored size belongs to that index: if
    // the first of three unnamed panes goes, the next one becomes pane 0 and takes over that size.
    ElementId pane_id = pane.m_id ? *pane.m_id : ElementId::integer(i);
    ids.push_back(pane_id);
    std::optional<Entity<ResizableRenderer>> pane_renderer = renderer.read(app).resizable(pane_id);
    if (!pane_renderer) {
      pane_renderer = app.new_entity<ResizableRenderer>([](Context<ResizableRenderer>&) { return ResizableRenderer {}; });
      // Entries are added here and none is removed, so a pane left out for a while finds its size
      // again under the same id.
      app.update_entity(renderer, [&](ResizerRenderer& r, Context<ResizerRenderer>&) {
        r.resizables.push_back({pane_id, *pane_renderer});
      });
    }
    ResizableConfig config = pane.m_config;
    any_flexible |= config.flexible;
    // One pane has to fill the room. Fixed panes of 200, 200 and 200 px in a 900 px resizer would
    // leave 300 px empty, so the last one turns flexible and grows to 500.
    if (i + 1 == m_children.size() && !any_flexible) config.flexible = true;
    config.axis = axis;
    float size = 0;
    app.update_entity(*pane_renderer, [&](ResizableRenderer& r, Context<ResizableRenderer>&) {
      r.index = i;
      r.config = config;
      // The default counts only until a size is stored; changing default_size later does not alter
      // a pane that has one.
      if (!r.size) r.size = config.default_size;
      // An unset or non-finite size is laid out as 0, while the entity keeps its value.
      size = r.size && std::isfinite(*r.size) ? *r.size : 0.0f;
    });
    XLOG_DEBUG(kResizableTarget, "element_id={}", pane_id.debug());
    XLOG_DEBUG(kResizableTarget, "size={}px", size);

    Div pane_box = loom::components::div().style([&](StyleRefinement& s) {
      // NOTE: a flexible pane's length along the axis is its basis: a full
      // length there would override it, and every flexible pane would
      // share the room equally whatever its stored size.
      if (!config.flexible || axis != Axis::Horizontal) s.size.width = kFull;
      if (!config.flexible || axis != Axis::Vertical) s.size.height = kFull;
      s.position = loom::style::Position::Relative;
      if (config.flexible) {
        s.flex_grow = 1.0f;
        s.flex_shrink = 1.0f;
        // Spare room is shared equally on top of the stored sizes: bases of 300 and 500 in 1000 px
        // become 400 and 600.
        s.flex_basis = Length(Pixels(size));
        // The stored size, not the content's minimum, decides: a pane's
        // content (a list measured at its last width) must not hold it wide.
        if (axis == Axis::Horizontal)
          s.min_size.width = Length(Pixels(0));
        else
          s.min_size.height = Length(Pixels(0));
      } else if (axis == Axis::Horizontal) {
        // Equal minimum and maximum pin the pane: its width is set to full above, yet a size of
        // 200 makes it 200 px wide.
        s.min_size.width = Length(Pixels(size));
        s.max_size.width = Length(Pixels(size));
      } else {
        s.min_size.height = Length(Pixels(size));
        s.max_size.height = Length(Pixels(size));
      }
    });
    // The children are moved out here and the callbacks below, so a Resizer value is good for one
    // render.
    for (auto& child : pane.m_children) pane_box.children.push_back(std::move(child));
    ResizableHandle handle {ElementId::named_integer("ResizableHandle", i), axis, pane_id, renderer,
                            pane.m_handle_renderer};
    pane_box.children.push_back(loom::element::make_element(std::move(handle)));
    box.children.push_back(std::move(pane_box).into_element());
  }
  // Replaced as a whole in pane order, because the drag listener uses the index in this list to
  // tell whether a pane follows.
  app.update_entity(renderer, [&](ResizerRenderer& r, Context<ResizerRenderer>&) { r.children = std::move(ids); });
  box.children.push_back(
      loom::element::make_element(ResizerElement {std::move(m_on_resize), std::move(m_on_resize_end), axis, renderer}));

  return std::move(box).into_element();
}

}  // namespace headless::components::resizer
