/*
 * Turns the selected settings tab into the section drawn for it. The constructor takes the entity
 * handles and the vertical inset out of the application and window state, and render reads the tab
 * entity and builds the one section it names from those handles.
 */
#include "windows/settings_window/xcomponents/settings_content/settings_content.h"

#include "loom/components/empty.h"
#include "quorvel-ui/xsettings/ai_providers_section/ai_providers_section.h"
#include "windows/settings_window/xcomponents/general_section/general_section.h"
#include "windows/settings_window/xcomponents/prompts_section/prompts_section.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::settings_content {

SettingsContent::SettingsContent(const app::app_state::AppState& app_state, const SettingsWindowState& state)
    : m_providers(app_state.providers),
      m_theme_mode_state(app_state.theme_mode_state),
      m_syntax_theme_state(app_state.syntax_theme_state),
      m_prompts(app_state.prompts),
      m_app_config_state(app_state.app_config_state),
      m_content_tab(state.content_tab),
      m_vertical_inset(state.vertical_inset) {}

loom::element::AnyElement SettingsContent::render(loom::window::Window&, loom::app::App& app) {
  switch (m_content_tab.read(app).value) {
    case SettingsContentTab::Value::General:
      // The syntax theme goes before the theme mode here, the reverse of the order in which the
      // members are declared.
      return general_section::GeneralSection(m_syntax_theme_state, m_theme_mode_state, m_app_config_state, m_vertical_inset)
          .into_element();
    case SettingsContentTab::Value::AIProviders:
      return quorvel_ui::xsettings::ai_providers_section::AIProvidersSection(m_providers, m_vertical_inset).into_element();
    case SettingsContentTab::Value::Prompts:
      // Of the three sections, this one alone is given an element id, taken from this place in the
      // code.
      return prompts_section::PromptsSection(loom::element::ElementId::code_location(), m_prompts, m_vertical_inset)
          .into_element();
  }
  // The switch has no default, so a value outside its three cases ends here and draws an empty
  // element.
  return loom::components::empty();
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::settings_content
