#pragma once
// ProviderForm: one provider's form in the settings' "AI Providers" tab.
// Its renderer (and the renderer's two text inputs) is made on its first
// layout and found again in the window's element state on later frames;
// each layout hands it the provider and whether this is the last form.
//
//   column.child(ProviderForm(ElementId::integer(i), provider, i + 1 == n).into_element());

#include "ai/provider/provider.h"
#include "headless/components/component.h"
#include "loom/app/app.h"

namespace quorvel_ui::xsettings::ai_providers_section::provider_form {

class ProviderForm : public headless::components::Component<ProviderForm> {
 public:
  ProviderForm(loom::element::ElementId id, loom::app::Entity<ai::provider::Provider> provider, bool is_last)
      : m_id(std::move(id)), m_provider(std::move(provider)), m_is_last(is_last) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ui::xsettings::ai_providers_section::provider_form::provider_form::ProviderForm");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  loom::app::Entity<ai::provider::Provider> m_provider;
  bool m_is_last { false };
};

}  // namespace quorvel_ui::xsettings::ai_providers_section::provider_form
