#pragma once
// SidebarMotion: the chat window's split: a resizable sidebar beside the
// other panels, on the headless resizer. The sidebar collapses and opens
// with a 0.25 s width tween that a second toggle reverses from wherever it
// stands; a drag that ends below 100 px collapses it, and the width it was
// dragged to is what it opens to again. Its state lives in a
// SidebarMotionRenderer entity that the window keeps (and hands to the
// title bar's toggle); once settled it asks for no frames.
//
//   SidebarMotion m(ElementId::name("Sidebar"));
//   m.renderer = sidebar_renderer;
//   m.default_width = 300;
//   m.sidebar_panel = Resizable().child(sidebar);
//   m.panels.push_back(Resizable().flexible(true).child(content));
//   m.resizer = std::move(m.resizer).on_resize_end(save_width);
//   root.child(std::move(m).into_element());

#include <optional>
#include <vector>

#include "headless/components/motion/motion_value/motion_value.h"
#include "headless/components/resizer/resizer.h"
#include "loom/components/delegating_element.h"
#include "loom/tooltip/active_tooltip.h"

namespace quorvel_ui::components::sidebar::sidebar_motion {

namespace hr = headless::components::resizer;

// The tween of the width: 0.25 s, quadratic ease-in-out.
headless::components::motion::Tween sidebar_width_tween();
// Below this a drag's end collapses the sidebar.
inline constexpr float kCollapseBelow = 100;

struct SidebarMotionProps {
  std::optional<float> default_width;
  loom::element::ElementId sidebar_panel_id { loom::element::ElementId::name("sidebar") };
  bool default_collapsed { false };
};

class SidebarMotionRenderer {
 public:
  SidebarMotionProps props;
  // Moved in at every layout, out when drawn.
  std::optional<hr::Resizer> resizer;
  std::optional<hr::Resizable> sidebar_panel;
  std::vector<hr::Resizable> panels;
  headless::components::motion::MotionValue width_motion { 0, sidebar_width_tween() };
  bool motion_started { false };
  // The width to open to: the default at first, then what drags leave.
  std::optional<float> width;
  std::optional<loom::app::Entity<hr::ResizerRenderer>> resizer_renderer_entity;
  float restore_width { 0 };
  std::optional<bool> collapsed;
  // Its own handle, for the resize callbacks.
  loom::entity::WeakEntity<SidebarMotionRenderer> self;

  bool is_collapsed() const { return collapsed.value_or(props.default_collapsed); }
  // Flips collapsed; a started width motion heads for the new width.
  void toggle(loom::platform::Instant now);
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

class SidebarMotion : public loom::components::DelegatingElement {
 public:
  explicit SidebarMotion(loom::element::ElementId id) : element_id(std::move(id)), resizer(element_id) {}

  loom::element::ElementId element_id;
  std::optional<hr::Resizable> sidebar_panel;
  std::vector<hr::Resizable> panels;
  std::optional<float> default_width;
  loom::element::ElementId sidebar_panel_id { loom::element::ElementId::name("sidebar") };
  bool default_collapsed { false };
  // Its axis is set to horizontal; the owner's callbacks stay.
  hr::Resizer resizer;
  std::optional<loom::app::Entity<SidebarMotionRenderer>> renderer;
  std::optional<loom::app::Entity<hr::ResizerRenderer>> resizer_renderer;

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ui::components::sidebar::sidebar_motion::sidebar_motion::SidebarMotion");
  }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
};

// The renderer kept in the window's element state under the element's id;
// made at the first request, its notifications redraw the window.
loom::app::Entity<SidebarMotionRenderer> with_element_state_sidebar_motion_renderer(const loom::element::ElementId& id,
                                                                                    loom::window::Window& window,
                                                                                    loom::app::App& app);

// The click of a sidebar toggle button: toggles and stops the click there.
std::function<void(const loom::components::ClickEvent&, loom::window::Window&, loom::app::App&)> toggle_sidebar_on_click(
    loom::app::Entity<SidebarMotionRenderer> renderer);
// "Toggle sidebar".
loom::tooltip::TooltipBuilder toggle_sidebar_tooltip();

}  // namespace quorvel_ui::components::sidebar::sidebar_motion
