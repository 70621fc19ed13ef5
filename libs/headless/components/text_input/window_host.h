#pragma once
// WindowHost: the editing model's host inside a window: it lays text out
// with the window's text system in the style the input was drawn in (the
// masked or placeholder steps on top when they apply), redraws through the
// renderer entity, restarts the caret's blink on the application's executor
// and uses the platform clipboard and primary selection.

#include "headless/components/text_input/xrenderer.h"
#include "loom/entity/entity_id.h"

namespace loom::text {
class WindowTextSystem;
}

namespace headless::components::text_input {

class WindowHost final : public TextInputHost {
 public:
  WindowHost(TextInputRenderer& input, loom::text::WindowTextSystem* window_text, loom::app::App& app,
             loom::entity::EntityId owner)
      : m_input(input), m_window_text(window_text), m_app(app), m_owner(owner) {}

  TextLayout layout(std::string_view display_text, std::optional<float> wrap_width) override;
  std::uint64_t layout_key() const override { return m_input.element_style_epoch; }
  void notify() override;
  void restart_blink() override;
  std::optional<loom::platform::ClipboardItem> read_clipboard() override;
  void write_clipboard(loom::platform::ClipboardItem item) override;
  std::optional<loom::platform::ClipboardItem> read_primary_selection() override;
  void write_primary_selection(loom::platform::ClipboardItem item) override;

 private:
  TextInputRenderer& m_input;
  loom::text::WindowTextSystem* m_window_text;
  loom::app::App& m_app;
  loom::entity::EntityId m_owner;
};

// The text style the input shows its display text in: the element's, with
// the state's steps on top (fold_state_style).
loom::style::TextStyle display_text_style(const TextInputRenderer& input, loom::style::TextStyle base);

}  // namespace headless::components::text_input
