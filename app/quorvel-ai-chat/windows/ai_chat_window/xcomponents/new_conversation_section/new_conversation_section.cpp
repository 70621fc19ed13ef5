/*
 * Lays out the new-conversation screen as two absolute layers over the same area: a centred column
 * with the heading, and an overlay with the input section. The layers don't measure each other.
 * What keeps them apart is the card height from the window state, which the column turns into its
 * gap and the input section reads again to place its card. The entity handles are handed on to the
 * input section, which builds the controls.
 */
#include "windows/ai_chat_window/xcomponents/new_conversation_section/new_conversation_section.h"

#include "loom/components/div.h"
#include "loom/text/span.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/new_conversation_input_section/new_conversation_input_section.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_section {

using loom::app::App;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;

namespace {

// With all four insets at zero the element stretches over its containing block and needs no width
// or height. Both layers use it, so they cover the same rectangle.
void fill_absolute(StyleRefinement& s) {
  s.position = loom::style::Position::Absolute;
  const Length zero(DefiniteLength(FixedLength::rems(0)));
  s.inset.top = zero;
  s.inset.right = zero;
  s.inset.bottom = zero;
  s.inset.left = zero;
}

}  // namespace

loom::element::AnyElement NewConversationSection::render(Window&, App& app) {
  const AIChatWindowState& state = m_window_state.read(app);
  const theme::Theme& theme = app.global<theme::Theme>();
  // The same value the input section takes for its card, so the gap grows with the card.
  const float card_height = state.input_area_height();
  color::Hsla rule = theme::Theme::gray_scale(theme.scales).step(7);
  // The colour is a local copy, so halving its alpha leaves the theme's scale as it was.
  rule.a *= 0.5f;

  auto heading = loom::components::div()
                     .style([&](StyleRefinement& s) {
                       s.display = loom::style::Display::Flex;
                       s.flex_direction = loom::style::FlexDirection::Column;
                       s.align_items = loom::style::AlignItems::Center;
                       // The side padding makes the element wider than its text, and with it the
                       // line drawn by the bottom border.
                       s.padding.left = FixedLength::pixels(theme.space[3]);
                       s.padding.right = FixedLength::pixels(theme.space[3]);
                       s.border_widths.bottom = FixedLength::pixels(1);
                       s.border_color = rule;
                     })
                     .child(loom::text::span(xstd::SharedString::from_static(kHeading)));
  heading.interactivity.bounds_name = "new_conversation_heading";
  // NOTE: the gap is the card's height and 16 px, so that the heading
  // stands above the card centred in the same area.
  auto column = loom::components::div()
                    .style([&](StyleRefinement& s) {
                      fill_absolute(s);
                      s.display = loom::style::Display::Flex;
                      s.flex_direction = loom::style::FlexDirection::Column;
                      s.align_items = loom::style::AlignItems::Center;
                      s.justify_content = loom::style::AlignContent::Center;
                      // Text style is set on the column for its spans to inherit. Without wrapping
                      // the heading stays on one line.
                      s.text.font_family = xstd::SharedString::from_static("IBM Plex Serif");
                      s.text.font_size = FixedLength::rems(2);
                      s.text.white_space = loom::style::WhiteSpace::Nowrap;
                      // In a column the height is the gap between children: a card of 156 px gives
                      // 172. A gap needs two children, which is why a second span follows the
                      // heading; without it the heading would be centred by itself, in the card's
                      // place.
                      s.gap.width = FixedLength::pixels(card_height + 16);
                      s.gap.height = FixedLength::pixels(card_height + 16);
                    })
                    .child(std::move(heading).into_element())
                    .child(loom::text::span(xstd::SharedString()));
  auto input = new_conversation_input_section::NewConversationInputSection(m_text_area, m_window_state, m_app_state);
  auto overlay = loom::components::div()
                     .style([](StyleRefinement& s) {
                       // The padding lies inside the zero insets, so the layer still fills the
                       // area while its content keeps clear of the edges.
                       fill_absolute(s);
                       s.padding.top = FixedLength::rems(0.75f);
                       s.padding.bottom = FixedLength::rems(0.75f);
                       s.padding.left = FixedLength::rems(1.25f);
                       s.padding.right = FixedLength::rems(1.25f);
                     })
                     .child(std::move(input).into_element());
  return loom::components::div()
      .with_id(loom::element::ElementId::name("NewConversationSection"))
      .style([](StyleRefinement& s) {
        // Cuts off what reaches beyond the screen, such as the one-line heading in a narrow
        // window.
        s.overflow.x = loom::style::Overflow::Hidden;
        s.overflow.y = loom::style::Overflow::Hidden;
        s.size.width = Length(DefiniteLength::fraction(1));
        s.size.height = Length(DefiniteLength::fraction(1));
      })
      .child(std::move(column).into_element())
      .child(std::move(overlay).into_element())
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_section
