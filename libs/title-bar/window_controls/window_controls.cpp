/*
 * Lays out the caption buttons in a row and reads the platform window to choose the middle one.
 * The choice is made afresh on each render and nothing is stored, so the button follows the
 * window's state whenever the row is rendered again.
 */
#include "title-bar/window_controls/window_controls.h"

#include "loom/components/div.h"
#include "loom/window/window.h"
#include "title-bar/window_button/window_button.h"

namespace title_bar::window_controls {

namespace {
constexpr const char* kComponentName = "title_bar::window_controls::window_controls::WindowControls";

// Without a platform window the answer is Windowed, so both predicates below are then false.
loom::platform::WindowBoundsKind bounds_kind(const loom::window::Window& window) {
  const auto* platform = window.platform_window();
  return platform ? platform->restorable_bounds().kind : loom::platform::WindowBoundsKind::Windowed;
}
}  // namespace

bool window_is_maximized(const loom::window::Window& window) {
  return bounds_kind(window) == loom::platform::WindowBoundsKind::Maximized;
}

bool window_is_fullscreen(const loom::window::Window& window) {
  return bounds_kind(window) == loom::platform::WindowBoundsKind::Fullscreen;
}

std::optional<loom::element::ElementId> WindowControls::id() const {
  return loom::element::ElementId::name(kComponentName);
}

loom::element::AnyElement WindowControls::render(loom::window::Window& window, loom::app::App&) {
  using window_button::WindowIcon;
  using window_button::WindowIconKind;
  // Only Maximized selects Restore: a fullscreen window reports another kind and so gets the
  // Maximize button.
  const WindowIconKind middle = window_is_maximized(window) ? WindowIconKind::Restore : WindowIconKind::Maximize;
  return loom::components::div()
      .with_id(loom::element::ElementId::name("WindowControls"))
      .style([](loom::style::StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Row;
        s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
        s.align_items = loom::style::AlignItems::Center;
        // Stops a narrow flex parent from squeezing the row, so its three 35 px buttons keep their
        // 105 px.
        s.flex_shrink = 0.0f;
      })
      .child(WindowIcon(WindowIconKind::Minimize).into_element())
      .child(WindowIcon(middle).into_element())
      .child(WindowIcon(WindowIconKind::Close).into_element())
      .into_element();
}

}  // namespace title_bar::window_controls
