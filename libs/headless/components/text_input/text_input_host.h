#pragma once
// TextInputHost: what the editing model needs of its window and
// application: laying a text out into line boxes, redrawing the input's
// views, restarting the caret's blink, the clipboard and the primary selection. The text input
// element implements it over the window; tests over a text system of their
// own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/platform/clipboard.h"
#include "loom/text/text_shaper.h"

namespace headless::components::text_input {

struct TextLayout {
  std::vector<loom::text::LineBox> line_boxes;
  float line_height { 0 };
};

class TextInputHost {
 public:
  virtual ~TextInputHost() = default;
  virtual TextLayout layout(std::string_view display_text, std::optional<float> wrap_width) = 0;
  // Changes whenever something `layout` depends on besides its arguments
  // (style, fonts, rem size) changes; line boxes laid out under another
  // key are laid out again.
  virtual std::uint64_t layout_key() const { return 0; }
  virtual void notify() = 0;
  virtual void restart_blink() = 0;
  virtual std::optional<loom::platform::ClipboardItem> read_clipboard() = 0;
  virtual void write_clipboard(loom::platform::ClipboardItem item) = 0;
  // The primary selection (selected text, pasted by a middle click); none
  // where the platform has none.
  virtual std::optional<loom::platform::ClipboardItem> read_primary_selection() { return std::nullopt; }
  virtual void write_primary_selection(loom::platform::ClipboardItem item) { (void)item; }
};

}  // namespace headless::components::text_input
