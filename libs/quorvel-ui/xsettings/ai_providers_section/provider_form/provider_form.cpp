/*
 * Connects one provider's settings form to its lasting renderer. Each layout looks the renderer up
 * in the element state; the first one also creates the two text inputs and subscribes to them.
 * From then on a subscription turns a change of text into a pending edit on the renderer, which
 * Save and Reset read or clear. Provider and last-form flag are handed over on each layout, before
 * the renderer is drawn.
 */
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/provider_form.h"

#include "headless/components/element_state_entity.h"
#include "loom/components/any_view_render.h"
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xrenderer.h"

namespace quorvel_ui::xsettings::ai_providers_section::provider_form {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using xrenderer::ProviderFormRenderer;
using xrenderer::TextInput;

namespace {

// A change of the input's text from the one last seen is the user's edit:
// the field's text goes into `field`, present even when empty.
loom::app::Subscription follow_edits(const TextInput& input, const loom::app::WeakEntity<ProviderFormRenderer>& weak,
                                     std::optional<xstd::SharedString> ProviderFormRenderer::*field,
                                     std::string ProviderFormRenderer::*seen, App& app) {
  return app.observe(input, [weak, field, seen](TextInput observed, App& a) {
    // The observer can run without a change of text, after a cursor move for example, so the text
    // itself is compared. With "abc" last seen, "abc" leaves `field` alone, while "" makes it
    // present and empty.
    std::string text = observed.read(a).text();
    (void)weak.update(a, [&](ProviderFormRenderer& r, Context<ProviderFormRenderer>&) {
      if (text == r.*seen) return;
      // Copied before the move on the next line, which leaves `text` unusable.
      r.*seen = text;
      r.*field = xstd::SharedString(std::move(text));
    });
  });
}

}  // namespace

loom::element::AnyElement ProviderForm::render(loom::window::Window& window, App& app) {
  Entity<ProviderFormRenderer> renderer = headless::components::named_element_state_entity<ProviderFormRenderer>(
      m_id, "renderer_entity", window, app, [] { return ProviderFormRenderer {}; });
  // One input is enough to test: both are set in the same update below.
  if (!renderer.read(app).api_key_input) {
    const ai::provider::Provider& provider = m_provider.read(app);
    // Copied out because `provider` refers into the app's state, which the calls below change.
    std::string url(provider.api_url().view());
    std::string key(provider.api_key() ? provider.api_key()->view() : std::string_view());
    TextInput url_input = headless::components::text_field::new_text_input_renderer(app);
    TextInput key_input = headless::components::text_field::new_text_input_renderer(app);
    // The renderer owns these subscriptions, so a strong handle inside them would keep it alive
    // through its own field.
    auto weak = renderer.downgrade();
    std::vector<loom::app::Subscription> subscriptions;
    subscriptions.push_back(
        follow_edits(url_input, weak, &ProviderFormRenderer::api_url, &ProviderFormRenderer::seen_api_url, app));
    subscriptions.push_back(
        follow_edits(key_input, weak, &ProviderFormRenderer::api_key, &ProviderFormRenderer::seen_api_key, app));
    renderer.update(app, [&](ProviderFormRenderer& r, auto&) {
      r.api_url_input = url_input;
      r.api_key_input = key_input;
      // The stored values count as already seen, so an input that first reports them records no
      // edit.
      r.seen_api_url = std::move(url);
      r.seen_api_key = std::move(key);
      r.subscriptions = std::move(subscriptions);
      r.self = weak;
    });
  }
  renderer.update(app, [&](ProviderFormRenderer& r, auto&) {
    r.provider = m_provider;
    r.is_last = m_is_last;
  });
  return loom::components::AnyView::from(renderer).into_element();
}

}  // namespace quorvel_ui::xsettings::ai_providers_section::provider_form
