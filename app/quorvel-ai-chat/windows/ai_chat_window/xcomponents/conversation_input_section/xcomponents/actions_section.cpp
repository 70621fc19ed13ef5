/*
 * Assembles the control rows above and below the message text area. Each row function takes a div
 * from the caller, styles and fills it, and hands it back. The bottom row shows the model,
 * settings and reasoning controls only when the conversation has exactly one thread, then the
 * quick prompts and the web search switch. The builders of single controls return optionals, so a
 * control that has nothing to show drops out without leaving a gap.
 */
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/actions_section.h"

#include "ai-ui/components/provider_model_select/provider_model_select_root.h"
#include "quorvel-ui/components/button/input_bar_button.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/provider_model_select.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/quick_prompt_menu.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/reasoning_button.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/token_monitor.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/attachment_section/attachment_section.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_buttons.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_button.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents {

using loom::app::App;
using loom::app::Entity;
using loom::geometry::FixedLength;
using loom::style::StyleRefinement;
namespace pms = ai_ui::components::provider_model_select;

namespace {

// Lets an absent control vanish from the row: an empty optional adds no child, so the row's gap is
// not spent on it.
void push(loom::components::Div& row, std::optional<loom::element::AnyElement> element) {
  if (element) row.children.push_back(std::move(*element));
}

}  // namespace

// These controls concern the whole conversation or the pending message, so they are shown whatever
// the number of threads. The order of the pushes is the order on screen.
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
    // Narrower than its content in a narrow card: the model select gives way
    // and the send button beside the row stays in the card.
    s.min_size.width = loom::geometry::Length(loom::geometry::px(0));
  });
  // A reference into the thread list, used only for the test and to copy the one handle out; the
  // calls after that get the app as mutable and work on the copy.
  const auto& threads = window_state.read(app).conversation_entity.read(app).thread_vec_entity.read(app);
  // With two or more threads there is no single one these controls could speak for, and with none
  // there is nothing to edit, so both cases leave them out. The test also makes front() valid.
  if (threads.size() == 1) {
    const auto thread = threads.front();
    push(out, thread_model_select(thread, window_state, app_state, app));
    push(out, thread_settings_button(thread, window_state, app_state, app));
    push(out, thread_reasoning_button(thread, window_state, app_state, app));
  }
  push(out, quick_prompt_menu_element(text_area, prompts, window_state, app));
  out.children.push_back(xconversation_input::web_search_button(window_state, app));
  return out;
}

// The select shows the thread's stored provider and model and offers the application's list. A
// pick does not touch the thread here; it goes to choose_provider_model with the ids.
std::optional<loom::element::AnyElement> thread_model_select(const Entity<models::thread::Thread>& thread,
                                                             const Entity<AIChatWindowState>& window_state,
                                                             const Entity<app::app_state::AppState>& app_state, App& app) {
  const models::thread::Thread& t = thread.read(app);
  const auto& row = t.row;
  XLOG_DEBUG(provider_model_select::kTarget, "provider_id={}, model_id={}", row.provider_id ? row.provider_id->view() : "None",
             row.model_id ? row.model_id->view() : "None");
  // The trigger is set up in place and moved into the root at the end, so its bounds name and
  // flags have to be set before that.
  auto trigger = quorvel_ui::components::select::SelectTrigger::make();
  trigger.inner().bounds_name = kModelSelectBounds;
  (void)std::move(trigger).set_value_with_flags(quorvel_ui::components::button::kInputBarTabIndex);
  // NOTE: the conversation and the thread id are taken now; the pick finds
  // the thread again, so a thread deleted meanwhile changes only the
  // conversation's side.
  pms::ProviderModelSelectHandler on_select = [conversation = window_state.read(app).conversation_entity, window_state,
                                               thread_id = t.id()](const xstd::SharedString& provider_id,
                                                                   const xstd::SharedString& model_id, loom::window::Window&, App& a) {
    provider_model_select::choose_provider_model(provider_id, model_id, conversation, window_state, thread_id, a);
  };
  // The values are matched by position: the offered model found for the row, the stored provider
  // id, the stored model id, the full list, and the handler. The lookup can come back empty for a
  // model no longer offered, while the stored ids are still passed along.
  return pms::provider_model_select_root(
      std::move(trigger),
      {app::app_state::find_provider_model(row.provider_id, row.model_id, app_state, app), row.provider_id, row.model_id,
       app_state.read(app).provider_models, std::move(on_select)},
      app);
}

// Hands over the thread's id and not its entity, so the button does not hold on to the thread.
std::optional<loom::element::AnyElement> thread_settings_button(const Entity<models::thread::Thread>& thread,
                                                                const Entity<AIChatWindowState>& window_state,
                                                                const Entity<app::app_state::AppState>& app_state, App& app) {
  return xthread::edit_thread::thread_settings_button(window_state, app_state, thread.read(app).id(),
                                                      xthread::edit_thread::thread_settings_icon_button());
}

// Keeps the same parameters as the other two thread controls, although the window state is not
// used; whether there is a button at all is decided by conversation_reasoning_button.
std::optional<loom::element::AnyElement> thread_reasoning_button(const Entity<models::thread::Thread>& thread,
                                                                 const Entity<AIChatWindowState>&,
                                                                 const Entity<app::app_state::AppState>& app_state, App& app) {
  return reasoning_button::conversation_reasoning_button(thread, app_state, app);
}

// Needs the text area because a chosen prompt is meant for it; the window state and the app are
// not used.
std::optional<loom::element::AnyElement> quick_prompt_menu_element(const TextArea& text_area, const Prompts& prompts,
                                                           const Entity<AIChatWindowState>&, App&) {
  return quick_prompt_menu::quick_prompt_menu(
      quorvel_ui::components::popover::popover_root_new_select<quorvel_ui::components::search_menu::SearchMenuContent>(), prompts,
      text_area);
}

// Always returns an element here. The caller's check for an empty optional matters only if this
// ever gains a case with nothing to show.
std::optional<loom::element::AnyElement> token_monitor_element(const Entity<AIChatWindowState>& window_state,
                                                       const Entity<app::app_state::AppState>& app_state, App&) {
  return token_monitor::TokenMonitor(window_state, app_state).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents
