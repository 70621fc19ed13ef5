#pragma once
// AIProvidersSection: the settings' "AI Providers" tab: one form per
// provider of the provider table, in its order, in a vertically scrolling
// column with `vertical_spacing` kept free above and below; only the last
// form has no line below it.
//
//   AIProvidersSection(app_state.providers, 0).into_element();

#include "ai/provider/provider.h"
#include "headless/components/component.h"
#include "loom/app/app.h"
#include "loom/app/entity_list.h"

namespace quorvel_ui::xsettings::ai_providers_section {

class AIProvidersSection : public headless::components::Component<AIProvidersSection> {
 public:
  AIProvidersSection(loom::app::Entity<loom::app::EntityList<ai::provider::Provider>> providers, float vertical_spacing)
      : m_providers(std::move(providers)), m_vertical_spacing(vertical_spacing) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ui::xsettings::ai_providers_section::ai_providers_section::AIProvidersSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::app::Entity<loom::app::EntityList<ai::provider::Provider>> m_providers;
  float m_vertical_spacing { 0 };
};

}  // namespace quorvel_ui::xsettings::ai_providers_section
