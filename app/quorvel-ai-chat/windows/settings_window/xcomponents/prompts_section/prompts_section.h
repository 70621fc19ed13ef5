#pragma once
// PromptsSection: the settings' "Prompts" tab: the prompt library in a
// searchable, virtualised grid with a button that creates a prompt and, on
// every row, buttons that edit or delete it. The section's renderer and
// store live in the window's element state: leaving the tab lets them go,
// and coming back starts again with every prompt and no search.

#include "headless/components/component.h"
#include "models/prompt/xhelper/prompt_list.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section {

class PromptsSection : public headless::components::Component<PromptsSection> {
 public:
  PromptsSection(loom::element::ElementId id, models::prompt::xhelper::PromptList prompts, float vertical_inset)
      : m_id(std::move(id)), m_prompts(std::move(prompts)), m_vertical_inset(vertical_inset) {}

  std::optional<loom::element::ElementId> id() const { return m_id; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  models::prompt::xhelper::PromptList m_prompts;
  float m_vertical_inset { 0 };
};

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section
