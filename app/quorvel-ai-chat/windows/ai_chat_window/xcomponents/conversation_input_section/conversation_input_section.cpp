/*
 * Renders the open conversation's input band and carries out its send. ConversationInputSection
 * places and animates the band around an InputSection, which lays out the card with its controls;
 * both take the height from the same window state, so card and band agree. The send button and the
 * Send action both end in send(), which checks the pending message and the conversation first,
 * then clears the input and passes the message on. The order matters there: what is sent must be
 * taken out before the clearing.
 */
#include "windows/ai_chat_window/xcomponents/conversation_input_section/conversation_input_section.h"

#include <cmath>
#include <numbers>

#include "headless/components/kit_style.h"
#include "headless/components/motion/motion/motion.h"
#include "loom/components/div.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/actions.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/actions_section.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/message_text_area.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_buttons.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_card.h"
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/start_conversation.h"
#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"
#include "windows/xtoaster/xtoaster.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section {

using loom::app::App;
using loom::app::Entity;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
namespace hm = headless::components::motion;
namespace ks = headless::components::kit_style;
namespace start = xhelper::ai_chat_window_state;

namespace {

Length zero() { return Length(DefiniteLength(FixedLength::rems(0))); }

// Pins all four edges to the parent. A motion that drives Top afterwards replaces only that inset,
// and the bottom edge stays where it is.
void fill_absolute(StyleRefinement& s) {
  s.position = loom::style::Position::Absolute;
  s.inset.top = zero();
  s.inset.right = zero();
  s.inset.bottom = zero();
  s.inset.left = zero();
}

// One curve for every frame: the motion keeps its tween while the curve is the same one.
const hm::Easing& entrance_curve() {
  static const hm::Easing curve(&entrance_easing);
  return curve;
}

// Shared by the slide and the widening, so both run for the same time on the same curve and finish
// together.
hm::Tween entrance_tween() { return hm::Tween {entrance_curve(), kEntranceSeconds}; }

// Whether a thread of the conversation has a model the application offers.
bool has_model_to_send_to(const models::conversation::Conversation& conversation, const Entity<app::app_state::AppState>& app_state,
                          App& app) {
  // One match is enough: a conversation with an offered model in one thread and a vanished model
  // in another passes. An empty thread list would return false, which is why send() tests for it
  // earlier and gives it its own toast.
  for (const auto& thread : conversation.thread_vec_entity.read(app)) {
    const auto& row = thread.read(app).row;
    if (app::app_state::find_provider_model(row.provider_id, row.model_id, app_state, app)) return true;
  }
  return false;
}

}  // namespace

// Starts and ends with zero speed. At t = 0 the sine is -1 and the result 0; at 0.25 it is about
// 0.15, at 0.5 exactly half way, and at 1 the sine is 1 and the result 1.
float entrance_easing(float t) { return std::sin(t * std::numbers::pi_v<float> - std::numbers::pi_v<float> / 2) * 0.5f + 0.5f; }

// The checks run from the message to the conversation to its threads, and the first that fails
// shows its toast and returns. With an empty message and no conversation, only the message toast
// appears. Nothing is changed until the last check has passed.
void send(const TextArea& text_area, const Entity<AIChatWindowState>& window_state, const Entity<app::app_state::AppState>& app_state,
          App& app) {
  const AIChatWindowState& state = window_state.read(app);
  // Handles are copied out of the state, since they are still needed after the clearing below,
  // which may change the state they were read from.
  const auto toaster = state.toaster_entity;
  const auto& pending = state.transient_conversation_entity.read(app);
  auto text = start::message_to_send(pending);
  if (!text) {
    xtoaster::show_toast(app, toaster, xstd::SharedString::from_static(start::kEnterMessageToast));
    return;
  }
  // Collected before clear_pending_message, which empties the pending attachments; afterwards
  // there would be nothing left to send.
  auto attachments = start::attachment_paths(pending, app);
  const auto conversation = state.conversation_entity;
  const auto& open = conversation.read(app);
  // An id of 0 marks a conversation entity that stands for no stored conversation.
  if (open.id == 0) {
    xtoaster::show_toast(app, toaster, xstd::SharedString::from_static(kNoConversationToast));
    return;
  }
  // NOTE: refused before the text is taken out, so that what was typed stays.
  if (open.thread_vec_entity.read(app).empty()) {
    xtoaster::show_toast(app, toaster, xstd::SharedString::from_static("Unable to proceed with empty conversation threads"));
    return;
  }
  if (!has_model_to_send_to(open, app_state, app)) {
    xtoaster::toast_please_select_model(app, toaster);
    return;
  }
  // Copied now because `open` refers into the entity and is not used again once the app is being
  // changed. The flag is the conversation's own, not the pending one that the next call resets.
  const bool is_web_search_enabled = open.is_web_search_enabled;
  start::clear_pending_message(text_area, window_state, app);
  // Read again after the clearing instead of using `state`, whose reference dates from before that
  // change.
  const AIChatWindowState& now = window_state.read(app);
  xhelper::conversation::send_conversation_threads_message(app, std::move(*text), std::move(attachments), is_web_search_enabled,
                                                          conversation, now.message_task_manager_entity, toaster, app_state);
}

// Adds the listener to the caller's div in place; the returned reference is not needed. The
// handles are captured by value because the listener outlives this call.
void on_send_action(loom::components::Div& root, const TextArea& text_area, const Entity<AIChatWindowState>& window_state,
                    const Entity<app::app_state::AppState>& app_state) {
  (void)std::move(root).on_action<conversation_input::Send>(
      [text_area, window_state, app_state](const conversation_input::Send&, Window& w, App& app) {
        // The action can arrive when this text area should not act on it; send_listener_acts
        // decides from the text area and the window, and a refusal leaves everything as it was.
        if (!xcomponents::send_listener_acts(text_area, w, app)) return;
        send(text_area, window_state, app_state, app);
      });
}

loom::element::AnyElement InputSection::render(Window& window, App& app) {
  const AIChatWindowState& state = m_window_state.read(app);
  const theme::Theme& theme = app.global<theme::Theme>();
  // Height and prompts are taken as values up front, before the calls below that get the app as
  // mutable.
  const float height = state.input_area_height();
  const auto prompts = m_app_state.read(app).prompts;

  auto card = loom::components::div().style([&](StyleRefinement& s) {
    xconversation_input::input_card_style(s, theme.radius(theme::RadiusKind::ThemeDefault, 0), theme);
  });
  card.interactivity.bounds_name = "input_card";
  card.children.push_back(
      xcomponents::top_actions_section(loom::components::div(), m_window_state, m_app_state, app).into_element());
  card.children.push_back(xcomponents::message_text_area(m_text_area, m_window_state, app));
  auto right = loom::components::div().style([](StyleRefinement& s) { xconversation_input::row_style(s, 0.75f); });
  // Goes in before the send button, so the token figure stands to its left. An empty optional
  // would simply leave the button alone in the row.
  if (auto monitor = xcomponents::token_monitor_element(m_window_state, m_app_state, app)) right.children.push_back(std::move(*monitor));
  // send_button takes the row, adds to it and gives it back, hence the reassignment.
  right = xconversation_input::send_button(
      std::move(right),
      [text_area = m_text_area, window_state = m_window_state, app_state = m_app_state](Window&, App& a) {
        send(text_area, window_state, app_state, a);
      },
      window, app);
  auto bottom = loom::components::div()
                    .style([](StyleRefinement& s) {
                      xconversation_input::row_style(s, 1.0f);
                      s.size.width = Length(DefiniteLength::fraction(1));
                      s.justify_content = loom::style::AlignContent::SpaceBetween;
                    })
                    .child(xcomponents::actions_section(loom::components::div(), m_text_area, prompts, m_window_state, m_app_state, app)
                               .into_element())
                    .child(std::move(right).into_element());
  card.children.push_back(std::move(bottom).into_element());

  const float pad = theme.space[1];
  auto inner = loom::components::div()
                   .style([&](StyleRefinement& s) {
                     s.size.width = Length(DefiniteLength::fraction(1));
                     // The full band height, with the card centred in it on both axes; the space
                     // above and below the card is whatever the card leaves over.
                     s.size.height = ks::px_length(height);
                     s.padding.left = FixedLength::pixels(pad);
                     s.padding.right = FixedLength::pixels(pad);
                     s.display = loom::style::Display::Flex;
                     s.flex_direction = loom::style::FlexDirection::Column;
                     s.justify_content = loom::style::AlignContent::Center;
                     s.align_items = loom::style::AlignItems::Center;
                   })
                   .child(std::move(card).into_element());
  return loom::components::div()
      .style([](StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.align_items = loom::style::AlignItems::Center;
        s.align_content = loom::style::AlignContent::Start;
        s.size.width = Length(DefiniteLength::fraction(1));
      })
      .child(std::move(inner).into_element())
      .into_element();
}

loom::element::AnyElement ConversationInputSection::render(Window& window, App& app) {
  const AIChatWindowState& state = m_window_state.read(app);
  const theme::Theme& theme = app.global<theme::Theme>();
  const float band = state.input_area_height();
  const float viewport = window.viewport_size().height.value;
  // Top of the band at rest, measured below the title bar. With a viewport of 800 px, a title bar
  // of 40 and a band of 156 this is 604, and the slide starts from half of it, 302. It is worked
  // out anew on each render, so a taller input gives a smaller value and the band grows upwards.
  const float end_top = viewport - state.title_bar_height - band;

  auto root = loom::components::div()
                  .with_id(loom::element::ElementId::name("ConversationInputSection"))
                  .key_context(loom::keymap::KeyContext::parse(kConversationInputContext).value())
                  .style([](StyleRefinement& s) {
                    fill_absolute(s);
                    s.overflow.x = loom::style::Overflow::Hidden;
                    s.overflow.y = loom::style::Overflow::Hidden;
                  });
  // The listener sits on the same element as the key context above, so the action raised by the
  // key in the text area finds it on its way up.
  on_send_action(root, m_text_area, m_window_state, m_app_state);

  // Always asks for the full width, so the animated maximum width alone decides how wide the card
  // is, and a window narrower than the maximum still fits it.
  auto widening = loom::components::div()
                      .style([](StyleRefinement& s) { s.size.width = Length(DefiniteLength::fraction(1)); })
                      .child(InputSection(m_text_area, m_window_state, m_app_state).into_element());
  auto inner = hm::Motion::from(std::move(widening));
  inner.settings.element_id = loom::element::ElementId::name("input_width_motion");
  // Rem are turned into pixels for the motion: at 16 px per rem the card widens from 512 to 768
  // px.
  inner.settings.initial[hm::MotionProperty::MaxW] = 32 * window.rem_base_size().value;
  inner.settings.animate.values[hm::MotionProperty::MaxW] = 48 * window.rem_base_size().value;
  inner.settings.transition = entrance_tween();

  const color::Hsla border = theme::Theme::gray_scale(theme.scales).step(7);
  auto band_div = loom::components::div().style([&](StyleRefinement& s) {
    fill_absolute(s);
    s.border_widths.top = FixedLength::pixels(1);
    s.border_color = border;
    s.background = loom::style::Background::solid(theme.page_background());
    s.size.width = Length(DefiniteLength::fraction(1));
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.align_items = loom::style::AlignItems::Center;
  });
  band_div.interactivity.bounds_name = "input_band";
  band_div.children.push_back(std::move(inner).into_element());
  auto outer = hm::Motion::from(std::move(band_div));
  // The two motions need fixed and different ids, since the elements are rebuilt on every render
  // and the progress of each has to be found again.
  outer.settings.element_id = loom::element::ElementId::name("input_band_motion");
  outer.settings.initial[hm::MotionProperty::Top] = end_top / 2;
  outer.settings.animate.values[hm::MotionProperty::Top] = end_top;
  outer.settings.transition = entrance_tween();
  // NOTE: once in place the band follows the row count and the window's
  // height at once.
  outer.settings.on_complete =
      std::make_shared<std::function<void(hm::MotionRenderer&, App&)>>([](hm::MotionRenderer& r, App&) { r.instant = true; });
  root.children.push_back(std::move(outer).into_element());
  return std::move(root).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section
