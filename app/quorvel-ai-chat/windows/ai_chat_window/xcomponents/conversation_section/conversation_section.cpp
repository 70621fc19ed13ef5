/*
 * Lays out the open conversation as a body with the threads and, in the horizontal layout, an
 * overlay with the input. ConversationSection::render reads the layout and the temporary flag from
 * the window state, builds the body from the optional notice and the threads, and then adds the
 * overlay if it is needed. The same text area renderer goes to both places where the input can
 * appear: the overlay, and the callback given to the threads for their input pane. The body's
 * bottom inset and the overlay depend on the same horizontal flag and must stay in step.
 */
#include "windows/ai_chat_window/xcomponents/conversation_section/conversation_section.h"

#include "headless/components/kit_style.h"
#include "loom/components/div.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/conversation_input_section.h"
#include "windows/ai_chat_window/xcomponents/threads_section/threads_section.h"
#include "windows/ai_chat_window/xcomponents/vertical_conversation_input_section/vertical_conversation_input_section.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_section {

using headless::components::text_input::TextInputRenderer;
using loom::app::App;
using loom::app::Entity;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
namespace ks = headless::components::kit_style;

namespace {

Length zero() { return Length(DefiniteLength(FixedLength::rems(0))); }
DefiniteLength rems(float v) { return DefiniteLength(FixedLength::rems(v)); }

// The threads side by side in a resizer, below the temporary notice; in
// the vertical layout the input column is their last pane (400 px at
// first).
loom::element::AnyElement threads_section(const Entity<TextInputRenderer>& text_area, const Entity<AIChatWindowState>& window_state,
                                          const Entity<app::app_state::AppState>& app_state, App&) {
  // The callback is set whatever the layout is; no choice is made here. It captures the entities
  // by value, because the parameters are references and the callback may run after this function
  // has returned.
  auto threads = threads_section::threads_section::ThreadsSection(loom::element::ElementId::code_location(), window_state,
                                                                    app_state)
                     .vertical_input([text_area, window_state, app_state](Window&, App&) {
                       return vertical_conversation_input_section::VerticalConversationInputSection(text_area, window_state,
                                                                                                   app_state)
                           .into_element();
                     });
  return loom::components::div()
      .style([](StyleRefinement& s) {
        // Growing takes the height the notice leaves free in the body's column.
        s.flex_grow = 1;
        // A flex item is by default not made smaller than its content. A minimum of 0 lifts that
        // limit, so long threads are held to the space left instead of pushing past the body's
        // bottom edge.
        s.min_size.height = Length(DefiniteLength::pixels(0));
        s.size.width = Length(DefiniteLength::fraction(1));
      })
      .child(std::move(threads).into_element())
      .into_element();
}

// The horizontal layout's input band: the section with padding 0.75 rem
// above and below and 1.25 rem at the sides, and the whole width.
loom::element::AnyElement conversation_input_section(const Entity<TextInputRenderer>& text_area,
                                                     const Entity<AIChatWindowState>& window_state,
                                                     const Entity<app::app_state::AppState>& app_state) {
  return loom::components::div()
      .style([](StyleRefinement& s) {
        // An absolute box with all four insets at zero is stretched over its parent, here the
        // overlay made in render. The padding then keeps the input off the edges.
        s.position = loom::style::Position::Absolute;
        s.inset.top = zero();
        s.inset.right = zero();
        s.inset.bottom = zero();
        s.inset.left = zero();
        s.padding.top = rems(0.75f);
        s.padding.bottom = rems(0.75f);
        s.padding.left = rems(1.25f);
        s.padding.right = rems(1.25f);
        s.size.width = Length(DefiniteLength::fraction(1));
      })
      .child(conversation_input_section::ConversationInputSection(text_area, window_state, app_state).into_element())
      .into_element();
}

// A column around a row: the inner row holds the icon and the text together, and the outer column
// centres that row across the full width.
loom::element::AnyElement temporary_notice(const theme::Theme& t) {
  // The stripes take a faint step of the primary colour, so they follow the theme in use; the
  // border and the stripes are the parts coloured here.
  const color::Hsla stripes = t.role_colors(theme::ColorRole::Primary).alpha_step(3);
  auto row = loom::components::div()
                 .style([](StyleRefinement& s) {
                   s.display = loom::style::Display::Flex;
                   s.flex_direction = loom::style::FlexDirection::Row;
                   s.align_items = loom::style::AlignItems::Center;
                   s.gap.width = rems(0.5f);
                   s.gap.height = rems(0.5f);
                 })
                 .child(quorvel_ui::components::button::icon_element(tabler_icons::TablerIcon::GhostFilled))
                 .child(loom::text::span(xstd::SharedString::from_static(kTemporaryNotice)));
  auto notice = loom::components::div().style([&](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.align_items = loom::style::AlignItems::Center;
    s.padding.top = rems(0.5f);
    s.padding.right = rems(0.5f);
    s.padding.bottom = rems(0.5f);
    s.padding.left = rems(0.5f);
    // The bottom edge alone gets a line, which parts the notice from the threads under it.
    s.border_widths.bottom = ks::px_absolute(1);
    s.border_color = t.border_color();
    s.background = loom::style::Background::slash(stripes, kNoticePattern);
    s.size.width = Length(DefiniteLength::fraction(1));
  });
  notice.interactivity.bounds_name = "TemporaryNotice";
  return std::move(notice).child(std::move(row).into_element()).into_element();
}

}  // namespace

// Reads the state first and then builds from back to front: the body, the root around it, and last
// the overlay. The layout is decided once, in horizontal, and that flag is used both for the
// body's inset and for adding the overlay.
loom::element::AnyElement ConversationSection::render(Window&, App& app) {
  const AIChatWindowState& state = m_window_state.read(app);
  // Layout value 0 is the horizontal one; any other value takes the vertical path, with no overlay
  // and a body that reaches the bottom.
  const bool horizontal = state.conversation_section_layout_entity.read(app).value == 0;
  const bool temporary = state.conversation_entity.read(app).is_temporary;
  const theme::Theme& t = app.global<theme::Theme>();

  auto body = loom::components::div().style([&](StyleRefinement& s) {
    s.position = loom::style::Position::Absolute;
    s.inset.top = zero();
    s.inset.right = zero();
    s.inset.left = zero();
    // Lifts the body's lower edge by the height of the input area. With a height of 182, the body
    // ends 182 px above the root's bottom edge. Without this inset the last lines of the threads
    // would lie under the input.
    s.inset.bottom = horizontal ? ks::px_length(state.input_area_height()) : ks::px_length(0);
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
  });
  body.interactivity.bounds_name = "ConversationBody";
  // The notice must go in before the threads, since the order of children is the order down the
  // column. When there is no notice, the threads get the whole body.
  if (temporary) body.children.push_back(temporary_notice(t));
  body.children.push_back(threads_section(m_text_area, m_window_state, m_app_state, app));

  // The root needs its own full size: its children are absolutely positioned, and such children
  // add nothing to the size of their parent.
  auto root = loom::components::div()
                  .with_id(loom::element::ElementId::name("ConversationSection"))
                  .style([](StyleRefinement& s) {
                    s.size.width = Length(DefiniteLength::fraction(1));
                    s.size.height = Length(DefiniteLength::fraction(1));
                  })
                  .child(std::move(body).into_element());
  root.interactivity.bounds_name = "ConversationRoot";
  if (horizontal) {
    // The overlay covers the whole root, not just the strip left free below the body; where the
    // input sits inside it is left to ConversationInputSection. It is added after the body, so it
    // comes later in child order.
    auto overlay = loom::components::div()
                       .style([](StyleRefinement& s) {
                         s.position = loom::style::Position::Absolute;
                         s.inset.top = zero();
                         s.inset.right = zero();
                         s.inset.bottom = zero();
                         s.inset.left = zero();
                       })
                       .child(conversation_input_section(m_text_area, m_window_state, m_app_state));
    root.children.push_back(std::move(overlay).into_element());
  }
  return std::move(root).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_section
