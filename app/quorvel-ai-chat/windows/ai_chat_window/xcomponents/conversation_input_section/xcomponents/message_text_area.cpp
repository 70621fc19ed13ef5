/*
 * Builds the message input element and carries its edits into shared state. Each build wraps the
 * renderer handed in by the caller, seeds it from the pending message and attaches a callback that
 * leads to message_text_changed. That handler writes the text to the transient conversation and
 * the clamped row count to the window state, which is notified only when the count differs.
 * send_listener_acts is the separate gate that a bar's key listener asks before it sends.
 */
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/message_text_area.h"

#include <algorithm>

#include "headless/components/text_area/text_area.h"
#include "quorvel-ui/components/button/button.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_buttons.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents {

using headless::components::text_input::TextInputRenderer;
using loom::app::App;
using loom::app::Entity;
using loom::style::StyleRefinement;

// The row count is held between 1 and kMaxMessageRows: 0 visual rows give 1, 3 stay 3 and 9 become
// 5. The text is stored before the row check, so an edit that leaves the height alone still
// reaches the pending message.
void message_text_changed(const TextInputRenderer& renderer, const Entity<AIChatWindowState>& window_state, App& app) {
  xstd::SharedString text(renderer.text());
  const std::size_t rows = std::max<std::size_t>(1, std::min(renderer.visual_row_count(), kMaxMessageRows));
  XLOG_DEBUG(kMessageTextAreaTarget, "text={}", text.view());
  XLOG_DEBUG(kMessageTextAreaTarget, "row_count={}", renderer.visual_row_count());
  const AIChatWindowState& state = window_state.read(app);
  state.transient_conversation_entity.update(app, [&](models::conversation::TransientConversation& t, auto&) {
    t.message_content = std::move(text);
  });
  // Typing within the same number of rows stops here, which spares the window state a notification
  // for every keystroke.
  if (state.message_text_area_rows == rows) return;
  window_state.update(app, [&](AIChatWindowState& s, auto& cx) {
    s.message_text_area_rows = static_cast<std::uint32_t>(rows);
    cx.notify();
  });
}

loom::element::AnyElement message_text_area(const Entity<TextInputRenderer>& renderer, const Entity<AIChatWindowState>& window_state,
                                            App& app, MessageTextAreaOptions options) {
  // The element's identity comes from options.where, which defaults to the place where the options
  // are made, so separate call sites get separate ids.
  auto area = headless::components::text_area::TextArea::make(loom::element::ElementId::code_location(options.where));
  area.flags.new_line_on_enter = false;
  area.field.renderer = renderer;
  auto& config = area.config();
  config.placeholder = xstd::SharedString::from_static(kMessagePlaceholder);
  config.max_rows = options.max_rows;
  const auto& pending = window_state.read(app).transient_conversation_entity.read(app);
  if (pending.message_content) config.default_value = pending.message_content;
  // NOTE: the text input calls its callbacks from inside an edit or a
  // paint, where the application is already at hand but not passed on;
  // the callbacks are replaced every frame, so the reference never
  // outlives the frame that made it.
  config.input_callbacks.push_back([window_state, app_ref = &app](TextInputRenderer& r) { message_text_changed(r, window_state, *app_ref); });
  quorvel_ui::components::button::set_tab_stop(*config.base, xconversation_input::kInputTabIndex);
  config.base->bounds_name = "message_text_area";
  StyleRefinement& s = *config.base->base_style;
  s.padding.left = loom::geometry::FixedLength::rems(0.5f);
  s.padding.right = loom::geometry::FixedLength::rems(0.5f);
  s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  // A filling area takes the full height of its parent but asks for at least 2 rem.
  if (options.fill) {
    s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    s.min_size.height = loom::geometry::Length(loom::geometry::FixedLength::rems(2));
  }
  return std::move(area).into_element();
}

// A renderer without a focus handle counts as unfocused. On false the event has already been
// passed on through propagate, so the caller must only return without sending.
bool send_listener_acts(const Entity<TextInputRenderer>& renderer, loom::window::Window& window, App& app) {
  const auto& focus = renderer.read(app).focus_handle;
  if (focus && window.is_focused(*focus)) return true;
  window.propagate();
  return false;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents
