/*
 * Builds the element tree of the input card on each render, from the pending conversation and
 * thread held in the window state. The model select shows the pending thread's settings and writes
 * a choice back to that thread entity, so a later render reads the new value. Callbacks hold
 * copies of the entity handles, since they run after render has returned. The Send button and the
 * Send action end in the same start_conversation call, but only the action asks send_listener_acts
 * first. The pieces are put together from the inside out, each moved into its parent once its own
 * style and names are set.
 */
#include "windows/ai_chat_window/xcomponents/new_conversation_input_section/new_conversation_input_section.h"

#include <fmt/format.h>

#include "ai-ui/components/provider_model_select/provider_model_select_root.h"
#include "headless/components/kit_style.h"
#include "loom/components/div.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/actions.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/actions_section.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/message_text_area.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/reasoning_button.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/attachment_section/attachment_section.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_buttons.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_card.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_button.h"
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/start_conversation.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_input_section {

using loom::app::App;
using loom::app::Entity;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
namespace ks = headless::components::kit_style;
namespace pms = ai_ui::components::provider_model_select;
namespace input = conversation_input_section::xcomponents;
namespace et = xthread::edit_thread;

namespace {

// Adds an optional control to a row. One that has nothing to show arrives empty and adds no child,
// so no blank place is left for it.
void push(loom::components::Div& row, std::optional<loom::element::AnyElement> element) {
  if (element) row.children.push_back(std::move(*element));
}

// Text of the pending conversation for the debug log. Each attached file is an entity of its own,
// so its path is read through app. The separator goes in only once some text is there: a.txt and
// b.txt give [a.txt, b.txt], and no files give [].
std::string pending_debug(const models::conversation::TransientConversation& t, App& app) {
  std::string files;
  for (const auto& f : t.file_path_vec_entity.read(app)) files += (files.empty() ? "" : ", ") + f.read(app).path.string();
  // Doubled braces are fmt's escape for one literal brace; the single pairs take the four
  // arguments in order.
  return fmt::format("TransientConversation {{ message_content: {}, is_web_search_enabled: {}, is_temporary: {}, file_path_vec: [{}] }}",
                     t.message_content ? "Some(" + t.message_content->debug() + ")" : std::string("None"), t.is_web_search_enabled,
                     t.is_temporary, files);
}

}  // namespace

// Looks up the pending thread's model for the trigger, then hands the picker a callback that
// writes to the same thread. The choice itself is not kept here, so it shows when a later render
// reads the thread again.
loom::element::AnyElement transient_model_select(const Entity<AIChatWindowState>& window_state,
                                                 const Entity<app::app_state::AppState>& app_state, App& app) {
  const AIChatWindowState& state = window_state.read(app);
  XLOG_DEBUG(kModelSelectTarget, "transient_conversation={}", pending_debug(state.transient_conversation_entity.read(app), app));
  // A copy of the handle, not a reference into state: the callback below keeps it and runs after
  // this call has returned.
  const auto thread = state.transient_thread_entity;
  const auto& settings = thread.read(app).settings;
  // The lookup takes the provider id and the model id together. The picker is given the raw ids as
  // well as the result.
  const auto selected = app::app_state::find_provider_model(settings.provider_id, settings.model_id, app_state, app);
  auto trigger = quorvel_ui::components::select::SelectTrigger::make();
  trigger.inner().bounds_name = input::kModelSelectBounds;
  (void)std::move(trigger).set_value_with_flags(xconversation_input::kInputTabIndex);
  // Both ids are set in one update with a single notify after them, so no observer is told of a
  // new provider paired with the old model id.
  pms::ProviderModelSelectHandler on_select = [thread](const xstd::SharedString& provider_id, const xstd::SharedString& model_id,
                                                        Window&, App& cx) {
    thread.update(cx, [&](models::thread::TransientThread& t, auto& tcx) {
      t.settings.provider_id = provider_id;
      t.settings.model_id = model_id;
      tcx.notify();
    });
  };
  // The trigger is moved in here, so its bounds name and tab index have to be set before.
  return pms::provider_model_select_root(std::move(trigger),
                                         {selected, settings.provider_id, settings.model_id, app_state.read(app).provider_models,
                                          std::move(on_select)},
                                         app);
}

// Passes the pending thread and an icon-button trigger to the edit_thread function of the same
// name; et:: names that one and not this function. An empty result is passed on, and render then
// leaves the button out.
std::optional<loom::element::AnyElement> transient_thread_settings_button(const Entity<AIChatWindowState>& window_state,
                                                                          const Entity<app::app_state::AppState>& app_state, App& app) {
  return et::transient_thread_settings_button(window_state.read(app).transient_thread_entity, app_state,
                                              et::thread_settings_icon_button());
}

// Optional in the same way: the result goes to push in render, which adds nothing when there is no
// button.
std::optional<loom::element::AnyElement> transient_reasoning_button(const Entity<AIChatWindowState>& window_state,
                                                                    const Entity<app::app_state::AppState>& app_state, App& app) {
  return input::reasoning_button::new_conversation_reasoning_button(window_state.read(app).transient_thread_entity, app_state, app);
}

loom::element::AnyElement NewConversationInputSection::render(Window& window, App& app) {
  const AIChatWindowState& state = m_window_state.read(app);
  const theme::Theme& theme = app.global<theme::Theme>();
  // Read once and used twice below, for the height of the box and for centring it. The two must
  // agree, or the card would stand off the middle.
  const float card_height = state.input_area_height();
  const float viewport = window.viewport_size().height.value;
  const color::Hsla gray7 = theme::Theme::gray_scale(theme.scales).step(7);
  // Copied out of the application state, so that no reference to this member is held while app is
  // passed on to the controls below.
  const auto prompts = m_app_state.read(app).prompts;

  auto top = loom::components::div().style([](StyleRefinement& s) {
    xconversation_input::row_style(s, 0.5f);
    s.size.width = Length(DefiniteLength::fraction(1));
  });
  top.children.push_back(xconversation_input::transient_temporary_toggle_button(m_window_state, app));
  top.children.push_back(
      xconversation_input::attachment_section::attachment_section(loom::components::div(), m_window_state, app).into_element());

  auto left = loom::components::div().style([](StyleRefinement& s) {
    xconversation_input::row_style(s, 0);
    // Set after row_style, so that these 8 px stand whatever gap the helper chose.
    s.gap.width = FixedLength::pixels(8);
    s.gap.height = FixedLength::pixels(8);
    // Narrower than its content in a narrow card: the model select gives way
    // and the send button stays in the card.
    s.min_size.width = Length(loom::geometry::px(0));
  });
  // Children stand in the order they are pushed. The model select and the web-search button are
  // added in every render; the three between them go through push and may be missing.
  left.children.push_back(transient_model_select(m_window_state, m_app_state, app));
  push(left, transient_thread_settings_button(m_window_state, m_app_state, app));
  push(left, transient_reasoning_button(m_window_state, m_app_state, app));
  push(left, input::quick_prompt_menu_element(m_text_area, prompts, m_window_state, app));
  left.children.push_back(xconversation_input::transient_web_search_button(m_window_state, app));
  // SpaceBetween sends the left group and the send button to opposite ends, which needs the row to
  // have the full width.
  auto actions = loom::components::div()
                     .style([](StyleRefinement& s) {
                       xconversation_input::row_style(s, 1.0f);
                       s.size.width = Length(DefiniteLength::fraction(1));
                       s.justify_content = loom::style::AlignContent::SpaceBetween;
                     })
                     .child(std::move(left).into_element());
  // The row is moved in and the returned one assigned back; without that, actions would be left
  // moved from when it joins the card.
  actions = xconversation_input::send_button(
      std::move(actions),
      [text_area = m_text_area, window_state = m_window_state, app_state = m_app_state](Window&, App& a) {
        // Runs at a click, on the handles copied into the callback.
        xhelper::ai_chat_window_state::start_conversation(text_area, window_state, app_state, a);
      },
      window, app);

  auto card = loom::components::div().style([&](StyleRefinement& s) {
    xconversation_input::input_card_style(s, window.rem_base_size().value, theme);
  });
  card.interactivity.bounds_name = "new_conversation_card";
  // Both rows are spent when they become elements, so whatever belongs in them must be added
  // before this point.
  card.children.push_back(std::move(top).into_element());
  card.children.push_back(input::message_text_area(m_text_area, m_window_state, app));
  card.children.push_back(std::move(actions).into_element());

  // Full width up to 32 rem: with a rem of 16 px the box stops growing at 512 px, and in a
  // narrower parent it follows the parent's width. The height is fixed to card_height and not left
  // to the content, so that it matches the centring below.
  auto box = loom::components::div()
                 .style([&](StyleRefinement& s) {
                   s.size.width = Length(DefiniteLength::fraction(1));
                   s.max_size.width = Length(FixedLength::rems(32));
                   s.size.height = ks::px_length(card_height);
                   const auto eight = FixedLength::pixels(8);
                   s.padding = {eight, eight, eight, eight};
                   s.display = loom::style::Display::Flex;
                   s.flex_direction = loom::style::FlexDirection::Column;
                   s.align_items = loom::style::AlignItems::Center;
                   s.border_color = gray7;
                 })
                 .child(std::move(card).into_element());
  box.interactivity.bounds_name = "new_conversation_box";
  // Absolute and full width, so that inset.top alone places it vertically, while align_items
  // centres the box once it has reached its greatest width.
  auto wrapper = loom::components::div()
                     .style([&](StyleRefinement& s) {
                       s.display = loom::style::Display::Flex;
                       s.flex_direction = loom::style::FlexDirection::Column;
                       s.align_items = loom::style::AlignItems::Center;
                       s.align_content = loom::style::AlignContent::End;
                       s.size.width = Length(DefiniteLength::fraction(1));
                       s.position = loom::style::Position::Absolute;
                       // Half of the height left over by the title bar and the card. A viewport of
                       // 800, a title bar of 48 and a card of 156 give (800 - 48 - 156) / 2 = 298.
                       // A card 26 px taller gives 285: its top moves up by half of the growth.
                       s.inset.top = ks::px_length((viewport - state.title_bar_height - card_height) / 2);
                     })
                     .child(std::move(box).into_element());
  // The key context and the Send listener sit on the outermost element, so that the text area lies
  // inside both.
  auto root = loom::components::div()
                  .with_id(loom::element::ElementId::name("NewConversationSection"))
                  .key_context(loom::keymap::KeyContext::parse(kNewConversationInputContext).value())
                  .style([](StyleRefinement& s) {
                    // Makes this element the one from which the wrapper's absolute inset is
                    // measured.
                    s.position = loom::style::Position::Relative;
                    s.size.width = Length(DefiniteLength::fraction(1));
                    s.size.height = Length(DefiniteLength::fraction(1));
                  })
                  .child(std::move(wrapper).into_element());
  (void)std::move(root).on_action<new_conversation_input::Send>(
      [text_area = m_text_area, window_state = m_window_state, app_state = m_app_state](const new_conversation_input::Send&, Window& w,
                                                                                        App& a) {
        // A false answer ends the action before anything is started.
        if (!input::send_listener_acts(text_area, w, a)) return;
        xhelper::ai_chat_window_state::start_conversation(text_area, window_state, app_state, a);
      });
  // The listener has to be on root before this, as root is given away here.
  return std::move(root).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_input_section
