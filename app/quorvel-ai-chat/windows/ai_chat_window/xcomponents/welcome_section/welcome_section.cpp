/*
 * Builds the welcome screen as one element tree, made afresh on each render. The render method
 * steps a motion value kept in element state and hands the resulting number to the title as its
 * bottom padding, so the padding alone carries the animation. The two groups below share one
 * column helper, and their contents are added to what it returns. The click handlers hold entity
 * handles and call the two free functions, which change the tab entity or open the settings window
 * without going back through the section.
 */
#include "windows/ai_chat_window/xcomponents/welcome_section/welcome_section.h"

#include <string>

#include "headless/components/element_state_entity.h"
#include "headless/components/kit_style.h"
#include "headless/components/motion/motion_value/motion_value.h"
#include "loom/components/any_view_render.h"
#include "loom/components/div.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/link/link.h"
#include "quorvel-ui/components/rich_text/rich_text/rich_text.h"
#include "theme/theme.h"
#include "windows/settings_window/settings_window.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::welcome_section {

using headless::components::motion::MotionValue;
using loom::app::App;
using loom::app::Entity;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
namespace ks = headless::components::kit_style;

namespace {

// Scales the alpha rather than setting it, so a border color that is already translucent stays in
// proportion: 0.8 becomes 0.4. The color is taken by value, so the theme's own is left as it was.
color::Hsla half_alpha(color::Hsla c) {
  c.a *= 0.5f;
  return c;
}

// A fill and the text color to be read on it, chosen as a pair so that both come from the same
// palette.
struct Muted {
  color::Hsla background;
  color::Hsla text;
};
// A shadow-ui theme names its muted pair outright. Other themes have it taken from the gray scale,
// step 3 for the fill and step 11 for the text.
Muted muted(const theme::Theme& t) {
  if (t.is_shadow_ui()) return {t.polychromy().muted, t.polychromy().muted_foreground};
  const auto& gray = theme::gray_scale(t.scales);
  return {gray.step(3), gray.step(11)};
}

// Sets the display and the direction together, so a caller cannot give a direction and forget the
// flex display it depends on.
void flex(StyleRefinement& s, loom::style::FlexDirection direction) {
  s.display = loom::style::Display::Flex;
  s.flex_direction = direction;
}

// Sets both axes, so the same call spaces a row and a column.
void gap(StyleRefinement& s, float px) {
  s.gap.width = ks::px_definite(px);
  s.gap.height = ks::px_definite(px);
}

// The border is drawn outside the padding, so the rise, in pixels, is the distance between the
// text and its underline. As it falls from 20 to 0 the line moves up, and the block gets shorter
// by the same amount, so what stands below it moves as well.
loom::element::AnyElement title(const theme::Theme& t, float rise) {
  auto block = loom::components::div()
      .style([&](StyleRefinement& s) {
        flex(s, loom::style::FlexDirection::Row);
        s.justify_content = loom::style::AlignContent::Center;
        s.align_items = loom::style::AlignItems::Center;
        s.text.font_family = t.serif_font_family;
        s.text.font_size = loom::geometry::AbsoluteLength::rems(2);
        s.padding.left = ks::px_definite(t.space[3]);
        s.padding.right = ks::px_definite(t.space[3]);
        s.padding.bottom = ks::px_definite(rise);
        s.border_widths.bottom = ks::px_absolute(1);
        s.border_color = half_alpha(t.border_color());
      })
      .child(loom::text::span(xstd::SharedString::from_static(kTitle)));
  // Set before the block is moved into its element on the next line; after that move the block
  // must not be used.
  block.interactivity.bounds_name = "WelcomeTitle";
  return std::move(block).into_element();
}

// The label serves as both the element's id and its text, so two headings beside each other need
// different labels.
loom::element::AnyElement heading(std::string_view label, const theme::Theme& t) {
  const Muted colors = muted(t);
  return loom::components::div()
      .with_id(loom::element::ElementId::name(xstd::SharedString::from_static(label)))
      .style([&](StyleRefinement& s) {
        ks::set_corner_radii(s, t.rounded().radius);
        // Copied only when the theme has one; otherwise the refinement leaves this field unset.
        if (t.rounded().corner_superellipse) s.corner_superellipse = t.rounded().corner_superellipse;
        s.border_widths.top = ks::px_absolute(1);
        s.border_widths.right = ks::px_absolute(1);
        s.border_widths.bottom = ks::px_absolute(1);
        s.border_widths.left = ks::px_absolute(1);
        s.border_color = half_alpha(t.border_color());
        s.background = ks::solid(colors.background);
        s.text.color = colors.text;
        s.padding.top = ks::px_definite(t.space[0]);
        s.padding.bottom = ks::px_definite(t.space[0]);
        s.padding.left = ks::px_definite(t.space[1]);
        s.padding.right = ks::px_definite(t.space[1]);
        s.text.font_family = t.serif_font_family;
        s.text.font_weight = loom::style::FontWeight {static_cast<float>(t.font_weights[2])};
      })
      .child(loom::text::span(xstd::SharedString::from_static(label)))
      .into_element();
}

// NOTE: each link is keyed by its label: two under one id would share their
// click state, and neither click would land.
loom::element::AnyElement text_link(std::string_view label, loom::components::ClickHandler on_click, App& app) {
  // The link component supplies only a text style here; the div below adds the cursor, the click
  // and the focus handling itself.
  const loom::style::TextStyleRefinement look = quorvel_ui::components::link::render(std::nullopt, app);
  auto link = loom::components::div()
                  .with_id(loom::element::ElementId::name(xstd::SharedString::from_static(label)))
                  .style([&](StyleRefinement& s) {
                    s.text.refine(look);
                    s.mouse_cursor = loom::style::CursorStyle::PointingHand;
                  })
                  .on_click(std::move(on_click))
                  .child(loom::text::span(xstd::SharedString::from_static(label)));
  link.interactivity.bounds_name = std::string(label);
  // NOTE: a tab stop, so the first screen can be left by keyboard (enter
  // or space on the focused link clicks it).
  link.interactivity.focusable = true;
  link.interactivity.tab_stop = true;
  return std::move(link).into_element();
}

// Returns the div still open, with only the heading in it, so that render can append the group's
// contents. The fixed width keeps the two columns equal whatever they hold.
loom::components::Div group(std::string_view label, const theme::Theme& t) {
  return loom::components::div()
      .style([&](StyleRefinement& s) {
        flex(s, loom::style::FlexDirection::Column);
        s.align_items = loom::style::AlignItems::Start;
        gap(s, t.space[1]);
        s.size.width = Length(DefiniteLength(FixedLength::rems(14)));
      })
      .child(heading(label, t));
}

}  // namespace

// Tab 0 is the welcome screen, so writing 1 leaves it. The notify is what tells the observers of
// the tab entity; without it the value would change with nobody told.
void start_conversation(const Entity<AIChatWindowState>& window_state, App& app) {
  window_state.read(app).ai_chat_content_tab_entity.update(app, [](AIChatContentTab& tab, auto& cx) {
    tab.value = 1;
    cx.notify();
  });
}

// The settings window opens, or comes forward when it is open.
void open_settings(const Entity<app::app_state::AppState>& app_state, App& app) {
  windows::settings_window::SettingsWindow::open(app_state, app);
}

// The order matters: the motion is stepped first because the title needs its number, and the
// motion entity itself goes into the tree at the end.
loom::element::AnyElement WelcomeSection::render(Window& window, App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  const auto section_id = *id();
  // Kept under the section's id and the motion key, so later renders get the same value back and
  // the animation does not begin again. The closure gives the starting state: 20 px, with a 0.3 s
  // ease-in-out tween.
  Entity<MotionValue> motion = headless::components::named_element_state_entity<MotionValue>(
      section_id, xstd::SharedString::from_static(kMotionKey), window, app,
      [] { return MotionValue(kTitleRise, headless::components::motion::ease_in_out_tween(kTitleRiseSeconds)); });
  // One reading of the clock serves both the start and the step below, so on the first render no
  // time has passed between them.
  const auto now = app.background_executor().now();
  // Stepped here as well as by its view, so the title shows this frame's
  // value rather than the last one's.
  const float rise = motion.update(app, [&](MotionValue& v, auto& cx) {
    // The first render finds the target at 20 and starts the move to 0. Later renders find it at 0
    // already and only tick; without the test, each render would start the tween anew from its own
    // time.
    if (v.target() != 0.0f) v.animate_to(0.0f, now);
    v.tick(now, cx.app());
    return v.current();
  });

  // Local copies for the click handlers to capture by value: they run after render has returned,
  // so they must not depend on its locals or on this object.
  const auto window_state = m_window_state;
  const auto app_state = m_app_state;
  auto getting_started = group("Getting Started", t)
                             .child(text_link("Start Conversation",
                                              [window_state](const auto&, Window&, App& a) { start_conversation(window_state, a); }, app))
                             .child(text_link("Open Settings",
                                              [app_state](const auto&, Window&, App& a) { open_settings(app_state, a); }, app));
  // The text block is 12 rem wide inside a 14 rem group, so its lines wrap a little before the
  // column's edge.
  auto resources_text = loom::components::div()
                            .style([](StyleRefinement& s) { s.size.width = Length(DefiniteLength(FixedLength::rems(12))); })
                            .child(quorvel_ui::components::rich_text::rich_text::RichText::from_text(
                                       xstd::SharedString::from_static("Resources"), xstd::SharedString::from_static(kResources))
                                       .into_element());
  resources_text.interactivity.bounds_name = "WelcomeResources";
  auto resources = group("Resources", t).child(std::move(resources_text).into_element());
  auto groups = loom::components::div()
                    .style([&](StyleRefinement& s) {
                      flex(s, loom::style::FlexDirection::Row);
                      gap(s, t.space[4]);
                    })
                    .child(std::move(getting_started).into_element())
                    .child(std::move(resources).into_element());
  // Full width and height make the centering work over the whole content area. The motion's view
  // is the last child, so that it is drawn with the section and can step the value too.
  auto section = loom::components::div()
                     .style([&](StyleRefinement& s) {
                       flex(s, loom::style::FlexDirection::Column);
                       s.align_items = loom::style::AlignItems::Center;
                       s.justify_content = loom::style::AlignContent::Center;
                       gap(s, t.space[4]);
                       s.size.width = Length(DefiniteLength::fraction(1));
                       s.size.height = Length(DefiniteLength::fraction(1));
                     })
                     .child(title(t, rise))
                     .child(std::move(groups).into_element())
                     .child(loom::components::AnyView::from(motion).into_element());
  section.interactivity.bounds_name = "WelcomeSectionColumn";
  return std::move(section).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::welcome_section
