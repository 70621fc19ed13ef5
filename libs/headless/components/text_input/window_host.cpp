/*
 * Connects the editing model to the window and application it is drawn in. layout resolves the
 * input's text style, turns it into runs and has the window's text system lay the text out into
 * line boxes; the other calls are passed on to the application, its platform or the caret's blink.
 * The style comes from fields on the input, so these must be set before a layout can match what is
 * drawn.
 */
#include "headless/components/text_input/window_host.h"

#include "headless/components/text_input/state_style.h"
#include "loom/app/app.h"
#include "loom/text/text_shaper.h"
#include "loom/text/text_system.h"
#include "loom/text/window_text_system.h"
#include "text/text_cursor/text_cursor_like.h"

namespace headless::components::text_input {

loom::style::TextStyle display_text_style(const TextInputRenderer& input, loom::style::TextStyle base) {
  // Folding over an empty refinement leaves only what the state's steps set, so everything else in
  // base stays.
  base.refine(fold_state_style(input, {}).text);
  return base;
}

TextLayout WindowHost::layout(std::string_view display_text, std::optional<float> wrap_width) {
  const loom::style::TextStyle style = display_text_style(m_input, m_input.element_text_style.value_or(loom::style::TextStyle {}));
  const loom::geometry::Pixels rem(m_input.element_rem_size);
  const loom::geometry::Pixels line_height = style.resolved_line_height(rem);
  TextLayout out;
  out.line_height = line_height.value;
  // Without a window text system the caller still gets the line height, with no line boxes.
  if (!m_window_text) return out;
  auto runs = loom::text::resolve_span_runs(m_window_text->text_system(), style, {}, display_text.size(), rem);
  loom::text::ShapeOptions options;
  options.line_height = line_height;
  options.wrap_width = wrap_width;
  out.line_boxes = loom::text::layout_line_boxes(*m_window_text, xstd::SharedString(std::string(display_text)), runs,
                                                 options);
  return out;
}

void WindowHost::notify() { m_app.notify(m_owner); }

void WindowHost::restart_blink() { text::text_cursor::restart_blink(m_input.cursor_state(), m_owner, m_app); }

std::optional<loom::platform::ClipboardItem> WindowHost::read_clipboard() { return m_app.platform().read_clipboard(); }

void WindowHost::write_clipboard(loom::platform::ClipboardItem item) { m_app.platform().write_clipboard(std::move(item)); }

std::optional<loom::platform::ClipboardItem> WindowHost::read_primary_selection() {
  return m_app.platform().read_primary_selection();
}

void WindowHost::write_primary_selection(loom::platform::ClipboardItem item) {
  m_app.platform().write_primary_selection(std::move(item));
}

}  // namespace headless::components::text_input
