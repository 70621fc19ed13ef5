/*
 * Builds the tab from the current theme and provider list on every render: the forms fill a
 * column, which becomes the child of a styled scroll area.
 */
#include "quorvel-ui/xsettings/ai_providers_section/ai_providers_section.h"

#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/provider_form.h"
#include "quorvel-ui/xsettings/settings_rows.h"
#include "theme/theme.h"

namespace quorvel_ui::xsettings::ai_providers_section {

loom::element::AnyElement AIProvidersSection::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  const loom::app::EntityList<ai::provider::Provider> providers = m_providers.read(app);
  auto column = settings_column(m_vertical_spacing);
  for (std::size_t i = 0; i < providers.size(); ++i) {
    // A form's id is its position in the list, and the last argument marks the final form: with
    // three providers only index 2 passes true. An empty list leaves the column without forms.
    column.children.push_back(
        provider_form::ProviderForm(loom::element::ElementId::integer(i), providers[i], i + 1 == providers.size()).into_element());
  }
  column.interactivity.bounds_name = "AIProvidersSection";
  return components::form::settings_scroll_area_style(headless::components::sectioned_scroll_area::SectionedScrollArea(), theme)
      .child(std::move(column))
      .into_element();
}

}  // namespace quorvel_ui::xsettings::ai_providers_section
