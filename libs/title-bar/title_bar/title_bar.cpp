/*
 * Lays out a window's title bar as a row: a drag area holding the application's children, then the
 * caption buttons unless the system draws them. Whether a press began on the bar is kept in a
 * state entity found by the bar's id, not in the TitleBar value, which drawing uses up. A left
 * press over the bar sets that flag, a left press elsewhere or a left release over the bar clears
 * it, and pointer moves over the bar consult it.
 */
#include "title-bar/title_bar/title_bar.h"

#include "headless/components/element_state_entity.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom/window/window.h"
#include "title-bar/title_bar/xrenderer.h"
#include "title-bar/window_controls/window_controls.h"
#include "xlog/xlog.h"

namespace title_bar::title_bar {

namespace {

using loom::app::App;
using loom::app::Entity;
using loom::components::Div;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::window::DispatchPhase;
using loom::window::Hitbox;
using loom::window::MouseButton;
using loom::window::Window;

constexpr const char* kComponentName = "title_bar::title_bar::title_bar::TitleBar";
constexpr std::string_view kLog = "title_bar::title_bar::title_bar";

// The height of the bar and the room a system-drawn caption keeps at its left.
constexpr float kHeight = 34;
constexpr float kSystemCaptionWidth = 71;

// Every press in the window reaches the bar; only a change redraws it.
void set_should_move(const Entity<TitleBarRenderer>& renderer, bool value, App& app) {
  // The handlers call this without looking at the old value. A second press on the bar finds
  // should_move already true and returns before notify().
  app.update_entity(renderer, [value](TitleBarRenderer& r, loom::app::Context<TitleBarRenderer>& cx) {
    if (r.should_move == value) return;
    r.should_move = value;
    cx.notify();
  });
}

// NOTE: the window moves through the hit test of the drag area, as on a
// system whose start-move request does nothing; this stays that request.
void start_window_move(Window&) {}

}  // namespace

// The same name for every title bar; the id the caller gave is m_id, which keys the state entity
// and the outer div.
std::optional<loom::element::ElementId> TitleBar::id() const { return loom::element::ElementId::name(kComponentName); }

loom::element::AnyElement TitleBar::render(Window& window, App& app) {
  const Entity<TitleBarRenderer> renderer =
      headless::components::named_element_state_entity<TitleBarRenderer>(m_id, "renderer_entity", window, app,
                                                                         [] { return TitleBarRenderer {}; });
  const bool fullscreen = window_controls::window_is_fullscreen(window);
  // The 71 px are kept for a system caption in a window that isn't full screen; the Mac style in
  // full screen gets 0.5 rem like the others.
  const bool narrow_left = fullscreen || m_platform_style != PlatformStyle::Mac;

  loom::style::StyleRefinement base;
  // The caller's modifier starts from an empty style and runs first, so the assignments below win:
  // a height of 60 px from it still ends as 34, while a background stays.
  if (m_style) base = (*m_style)(std::move(base));
  base.size.height = Length(loom::geometry::px(kHeight));
  base.display = loom::style::Display::Flex;
  base.flex_direction = loom::style::FlexDirection::Row;
  base.align_items = loom::style::AlignItems::Center;
  base.justify_content = loom::style::AlignContent::SpaceBetween;
  base.text.white_space = loom::style::WhiteSpace::Nowrap;
  base.padding.left = narrow_left ? DefiniteLength(loom::geometry::AbsoluteLength::rems(0.5f))
                                  : DefiniteLength(loom::geometry::px(kSystemCaptionWidth));

  Div content = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.align_items = loom::style::AlignItems::Center;
    s.align_content = loom::style::AlignContent::Center;
    s.size.height = Length(DefiniteLength::fraction(1));
    s.justify_content = loom::style::AlignContent::SpaceBetween;
    // Takes the width the buttons leave, which pushes them to the right edge: in a 400 px window,
    // 3 × 35 px of buttons end the drag area at x = 295.
    s.flex_grow = 1.0f;
    s.flex_shrink = 1.0f;
  });
  // Set on the content and not on the whole bar, so the caption buttons beside it can answer with
  // their own areas.
  content.interactivity.window_control_area = loom::window::WindowControlArea::Drag;
  // The elements are moved out, so a TitleBar can be rendered with its children once.
  for (auto& child : m_children) content.children.push_back(std::move(child));
  m_children.clear();

  Div bar = loom::components::div()
                .with_id(m_id)
                .style([&](loom::style::StyleRefinement& s) { s = std::move(base); })
                .on_mouse_down([renderer](const loom::window::MouseDownEvent& e, DispatchPhase phase, const Hitbox& hitbox,
                                          Window& w, App& a) {
                  // A right press returns here, before the log, and leaves the flag alone.
                  if (e.button != MouseButton::Left || phase != DispatchPhase::Bubble) return;
                  if (w.is_hovered(hitbox.id)) {
                    XLOG_DEBUG(kLog, "on_mouse_down");
                    set_should_move(renderer, true, a);
                  } else {
                    XLOG_DEBUG(kLog, "on_mouse_down_out");
                    set_should_move(renderer, false, a);
                  }
                })
                .on_mouse_up([renderer](const loom::window::MouseUpEvent& e, DispatchPhase phase, const Hitbox& hitbox,
                                        Window& w, App& a) {
                  if (e.button != MouseButton::Left || phase != DispatchPhase::Bubble || !w.is_hovered(hitbox.id)) return;
                  XLOG_DEBUG(kLog, "on_mouse_up");
                  set_should_move(renderer, false, a);
                })
                .on_mouse_move([renderer](const loom::window::MouseMoveEvent&, DispatchPhase phase, const Hitbox& hitbox,
                                          Window& w, App& a) {
                  if (phase != DispatchPhase::Bubble || !w.is_hovered(hitbox.id)) return;
                  // The flag is read without an update, so pointer moves don't notify the entity's
                  // observers.
                  if (!a.read_entity(renderer).should_move) return;
                  XLOG_DEBUG(kLog, "on_mouse_move");
                  start_window_move(w);
                })
                .child(std::move(content).into_element());
  // Pushed after the content, so the row places the buttons to its right.
  if (m_platform_style != PlatformStyle::Mac) bar.children.push_back(window_controls::WindowControls().into_element());
  return std::move(bar).into_element();
}

}  // namespace title_bar::title_bar
