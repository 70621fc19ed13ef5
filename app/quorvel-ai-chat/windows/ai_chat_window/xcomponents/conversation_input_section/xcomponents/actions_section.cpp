#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/actions_section.h"

#include "windows/ai_chat_window/xcomponents/xconversation_input/attachment_section/attachment_section.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_buttons.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents {

using loom::app::App;
using loom::app::Entity;
using loom::geometry::FixedLength;
using loom::style::StyleRefinement;

namespace {

void push(loom::components::Div& row, std::optional<loom::element::AnyElement> element) {
  if (element) row.children.push_back(std::move(*element));
}

}  // namespace

loom::components::Div top_actions_section(loom::components::Div row, const Entity<AIChatWindowState>& window_state,
                                          const Entity<app::app_state::AppState>&, App& app) {
  auto out = std::move(row).style([](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    s.gap.width = FixedLength::rems(0.5f);
    s.gap.height = FixedLength::rems(0.5f);
  });
  out.children.push_back(xconversation_input::layout_toggle_button(window_state, app));
  out.children.push_back(xconversation_input::temporary_toggle_button(window_state, app));
  out.children.push_back(
      xconversation_input::attachment_section::attachment_section(loom::components::div(), window_state, app).into_element());
  return out;
}

loom::components::Div actions_section(loom::components::Div row, const TextArea& text_area, const Prompts& prompts,
                                      const Entity<AIChatWindowState>& window_state, const Entity<app::app_state::AppState>& app_state,
                                      App& app) {
  auto out = std::move(row).style([](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.align_items = loom::style::AlignItems::Center;
    s.gap.width = FixedLength::rems(0.5f);
    s.gap.height = FixedLength::rems(0.5f);
  });
  const auto& threads = window_state.read(app).conversation_entity.read(app).thread_vec_entity.read(app);
  if (threads.size() == 1) {
    const auto thread = threads.front();
    push(out, thread_model_select(thread, window_state, app_state, app));
    push(out, thread_settings_button(thread, window_state, app_state, app));
    push(out, thread_reasoning_button(thread, window_state, app_state, app));
  }
  push(out, quick_prompt_menu(text_area, prompts, window_state, app));
  out.children.push_back(xconversation_input::web_search_button(window_state, app));
  return out;
}

std::optional<loom::element::AnyElement> thread_model_select(const Entity<models::thread::Thread>&, const Entity<AIChatWindowState>&,
                                                             const Entity<app::app_state::AppState>&, App&) {
  return std::nullopt;
}

std::optional<loom::element::AnyElement> thread_settings_button(const Entity<models::thread::Thread>&,
                                                                const Entity<AIChatWindowState>&,
                                                                const Entity<app::app_state::AppState>&, App&) {
  return std::nullopt;
}

std::optional<loom::element::AnyElement> thread_reasoning_button(const Entity<models::thread::Thread>&,
                                                                 const Entity<AIChatWindowState>&,
                                                                 const Entity<app::app_state::AppState>&, App&) {
  return std::nullopt;
}

std::optional<loom::element::AnyElement> quick_prompt_menu(const TextArea&, const Prompts&, const Entity<AIChatWindowState>&, App&) {
  return std::nullopt;
}

std::optional<loom::element::AnyElement> token_monitor(const Entity<AIChatWindowState>&, const Entity<app::app_state::AppState>&,
                                                       App&) {
  return std::nullopt;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents
