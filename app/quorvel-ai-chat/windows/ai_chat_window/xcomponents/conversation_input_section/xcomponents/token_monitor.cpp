/*
 * Turns the token use of a conversation's first thread into a short figure and lays it out as
 * dimmed text. On a layout pass, request_layout asks token_monitor_text for the string. That
 * function walks from the window state to the conversation, its first thread, the thread's model
 * and its messages, and gives up with no value where a link is missing. Without a string an empty
 * div is laid out instead.
 */
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/token_monitor.h"

#include "loom/text/span.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::token_monitor {

using loom::app::App;
using loom::app::Entity;

std::string abbreviate_token_count(std::int64_t n) {
  if (n < 1000) return std::to_string(n);
  // Negative counts have already returned above, so the cast to unsigned never wraps. There is no
  // larger unit: 1500000 gives "1500k".
  return std::to_string(static_cast<std::uint64_t>(n) / 1000) + "k";
}

std::optional<std::string> token_monitor_text(const Entity<AIChatWindowState>& window_state,
                                              const Entity<app::app_state::AppState>& app_state, App& app) {
  const auto& threads = window_state.read(app).conversation_entity.read(app).thread_vec_entity.read(app);
  if (threads.empty()) return std::nullopt;
  const models::thread::Thread& thread = threads.front().read(app);
  auto model = app::app_state::find_provider_model(thread.row.provider_id, thread.row.model_id, app_state, app);
  if (!model) return std::nullopt;
  const auto* language = model->model.language();
  if (!language) return std::nullopt;
  std::int64_t used = 0;
  // A message without a count adds 0, so the sum can be lower than the real use.
  for (const auto& message : thread.message_vec_entity.read(app)) used += message.read(app).token_count.value_or(0);
  // A zero limit would otherwise be shown as "/0".
  if (language->max_token_count == 0) return std::nullopt;
  return abbreviate_token_count(used) + "/" + abbreviate_token_count(static_cast<std::int64_t>(language->max_token_count));
}

std::pair<loom::element::LayoutId, loom::components::DelegatingElement::RequestLayoutState> TokenMonitor::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, App& app) {
  auto text = token_monitor_text(m_window_state, m_app_state, app);
  // The caller needs a layout id in any case, so an empty div stands in; it carries no bounds
  // name.
  if (!text) return layout_child(loom::components::div().into_element(), window, app);
  auto color = app.global<theme::Theme>().text_color();
  // The colour is a copy, so the theme's own text colour stays as it is; an alpha of 1 becomes
  // 0.8.
  color.a *= 0.8f;
  auto figure = loom::components::div().style([&](loom::style::StyleRefinement& s) {
    s.text.font_size = loom::geometry::FixedLength::rems(0.875f);
    s.text.white_space = loom::style::WhiteSpace::Nowrap;
    s.text.color = color;
  });
  figure.interactivity.bounds_name = kTokenMonitorBounds;
  return layout_child(std::move(figure).child(loom::text::span(xstd::SharedString(std::move(*text)))).into_element(), window, app);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::token_monitor
