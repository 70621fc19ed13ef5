/*
 * Builds the full-height input column: a header with two rows of actions above a text area that
 * fills the rest, with the send button floating in its corner. The button and the send action on
 * the root are given the same text area, window state and app state, so both ways of sending work
 * on the same input. Nothing is kept here between frames; the element tree is rebuilt on each
 * render from the handles the section holds.
 */
#include "windows/ai_chat_window/xcomponents/vertical_conversation_input_section/vertical_conversation_input_section.h"

#include "loom/components/div.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/conversation_input_section.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/actions_section.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/message_text_area.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_buttons.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::vertical_conversation_input_section {

using loom::app::App;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
namespace input = conversation_input_section::xcomponents;

loom::element::AnyElement VerticalConversationInputSection::render(Window& window, App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  const color::Hsla border = theme::Theme::gray_scale(theme.scales).step(7);
  const auto prompts = m_app_state.read(app).prompts;
  // One distance serves the header's padding, the body's padding and the send button's offset, so
  // their edges line up.
  const auto pad = FixedLength::rems(0.75f);

  auto header = loom::components::div().style([&](StyleRefinement& s) {
    s.padding = {pad, pad, pad, pad};
    s.border_widths.bottom = FixedLength::pixels(1);
    s.border_color = border;
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.gap.width = FixedLength::rems(0.5f);
    s.gap.height = FixedLength::rems(0.5f);
    s.align_items = loom::style::AlignItems::FlexStart;
  });
  header.children.push_back(input::top_actions_section(loom::components::div(), m_window_state, m_app_state, app).into_element());
  header.children.push_back(
      loom::components::div()
          .style([](StyleRefinement& s) {
            s.display = loom::style::Display::Flex;
            s.flex_direction = loom::style::FlexDirection::Row;
            // SpaceBetween pushes the children of this row to its two ends; a single child would
            // sit at the start.
            s.justify_content = loom::style::AlignContent::SpaceBetween;
          })
          .child(input::actions_section(loom::components::div(), m_text_area, prompts, m_window_state, m_app_state, app).into_element())
          .into_element());

  // The corner is placed against the body, which is Relative, and not against the whole column. It
  // stays 0.75 rem from the bottom and right edges however tall the text grows.
  auto corner = loom::components::div().style([&](StyleRefinement& s) {
    s.position = loom::style::Position::Absolute;
    s.inset.bottom = Length(pad);
    s.inset.right = Length(pad);
  });
  // The div is moved in and comes back with the button added. The click handler copies the three
  // handles instead of capturing `this`, because it runs after render, when the section object may
  // be gone.
  corner = xconversation_input::send_button(
      std::move(corner),
      [text_area = m_text_area, window_state = m_window_state, app_state = m_app_state](Window&, App& a) {
        conversation_input_section::send(text_area, window_state, app_state, a);
      },
      window, app);
  auto body = loom::components::div()
                  .style([&](StyleRefinement& s) {
                    // The header keeps its natural height and the body grows into what is left.
                    // The text area therefore has no row limit (max_rows is nullopt) and is told
                    // to fill its space.
                    s.flex_grow = 1;
                    s.position = loom::style::Position::Relative;
                    s.overflow.x = loom::style::Overflow::Hidden;
                    s.overflow.y = loom::style::Overflow::Hidden;
                    s.padding = {pad, pad, pad, pad};
                  })
                  .child(input::message_text_area(m_text_area, m_window_state, app, {.max_rows = std::nullopt, .fill = true}))
                  .child(std::move(corner).into_element());

  // The key context is set on the root, so key bindings limited to the conversation input apply in
  // the whole column, header included.
  auto root = loom::components::div()
                  .with_id(loom::element::ElementId::name("VerticalConversationInputSection"))
                  .key_context(loom::keymap::KeyContext::parse(conversation_input_section::kConversationInputContext).value())
                  .style([](StyleRefinement& s) {
                    s.display = loom::style::Display::Flex;
                    s.flex_direction = loom::style::FlexDirection::Column;
                    s.overflow.x = loom::style::Overflow::Hidden;
                    s.overflow.y = loom::style::Overflow::Hidden;
                    s.size.width = Length(DefiniteLength::fraction(1));
                    s.size.height = Length(DefiniteLength::fraction(1));
                  })
                  .child(std::move(header).into_element())
                  .child(std::move(body).into_element());
  root.interactivity.bounds_name = "vertical_input";
  // The send action is attached to the same root that carries the key context. This must come
  // before the return, which moves root away.
  conversation_input_section::on_send_action(root, m_text_area, m_window_state, m_app_state);
  return std::move(root).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::vertical_conversation_input_section
