/*
 * Picks the screen for the window's content tab on each render and stretches it over the whole
 * content area. The text area's renderer is fetched from element state before the tab is looked
 * at, and the same entity is handed to whichever of the new-conversation and conversation screens
 * is built. The screens get the window and application state entities as they are, so the tab
 * value is the one thing read here.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_content/ai_chat_content.h"

#include "headless/components/text_field/text_field.h"
#include "loom/components/div.h"
#include "windows/ai_chat_window/xcomponents/conversation_section/conversation_section.h"
#include "windows/ai_chat_window/xcomponents/new_conversation_section/new_conversation_section.h"
#include "windows/ai_chat_window/xcomponents/welcome_section/welcome_section.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_content {

using headless::components::text_input::TextInputRenderer;
using loom::app::App;
using loom::app::Entity;
using loom::window::Window;

namespace {

// The screen's box: the whole content area.
loom::element::AnyElement filling(loom::element::AnyElement screen, const char* name) {
  auto box = loom::components::div()
                 .with_id(loom::element::ElementId::code_location())
                 .style([](loom::style::StyleRefinement& s) {
                   // Absolute with all four insets at zero: the box takes its size from the area
                   // around it, not from the screen inside.
                   s.position = loom::style::Position::Absolute;
                   const loom::geometry::Length zero(loom::geometry::DefiniteLength(loom::geometry::FixedLength::rems(0)));
                   s.inset.top = zero;
                   s.inset.right = zero;
                   s.inset.bottom = zero;
                   s.inset.left = zero;
                 })
                 .child(std::move(screen));
  box.interactivity.bounds_name = name;
  return std::move(box).into_element();
}

}  // namespace

Entity<TextInputRenderer> message_text_area_renderer(const loom::element::ElementId& owner, Window& window, App& app) {
  // The pushed id gives the state a key below the owner's, so the same owner must be passed each
  // time to find the same renderer. The push is undone by the pop below, before returning.
  const auto gid = window.push_element_id(loom::element::ElementId::named_child(owner, kTextAreaRendererKey));
  auto renderer = window.with_element_state<Entity<TextInputRenderer>>(
      gid, [&](std::optional<Entity<TextInputRenderer>> kept, Window&) {
        Entity<TextInputRenderer> r = kept ? std::move(*kept) : headless::components::text_field::new_text_input_renderer(app);
        // One handle goes back to the caller and the other into the element state, where the next
        // call receives it as `kept`.
        return std::pair(r, r);
      });
  window.pop_element_id();
  return renderer;
}

loom::element::AnyElement AIChatContent::render(Window& window, App& app) {
  // Fetched for tab 0 too, although the welcome screen does not take it, so the state is used on
  // every render whatever the tab.
  const auto text_area = message_text_area_renderer(loom::element::ElementId::name(kElementId), window, app);
  const std::uint8_t tab = m_window_state.read(app).ai_chat_content_tab_entity.read(app).value;
  switch (tab) {
    case 0:
      return filling(welcome_section::WelcomeSection(m_window_state, m_app_state).into_element(), "WelcomeSection");
    case 1:
      return filling(
          new_conversation_section::NewConversationSection(text_area, m_window_state, m_app_state).into_element(),
          "NewConversationSection");
    // Tab 2, and also any value other than 0 and 1.
    default:
      return filling(conversation_section::ConversationSection(text_area, m_window_state, m_app_state).into_element(),
                     "ConversationSection");
  }
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_content
