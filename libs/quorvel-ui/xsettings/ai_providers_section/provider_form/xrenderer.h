#pragma once
// ProviderFormRenderer: the lasting part of one provider's form in the
// settings' "AI Providers" tab, kept in the window's element state: what
// the user typed into the URL and key fields (absent until a field is
// edited; an edit cleared back to nothing is present and empty), the
// state of the last Save or Reset, and the text inputs of both fields.
// Its render draws the provider's name, its help text as rich text, the
// fields the provider has and the status icon with Reset and Save.

#include <optional>
#include <vector>

#include "ai/provider/provider.h"
#include "headless/components/text_field/text_field.h"
#include "loom/app/app.h"
#include "quorvel-ui/components/async_status_icon/async_status_icon.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xrenderer {

using components::async_status_icon::AsyncStatus;
using TextInput = loom::app::Entity<headless::components::text_input::TextInputRenderer>;

struct ProviderFormRenderer {
  std::optional<xstd::SharedString> api_url;
  std::optional<xstd::SharedString> api_key;
  AsyncStatus status;
  std::optional<loom::app::Entity<ai::provider::Provider>> provider;
  bool is_last { false };
  // The fields' text inputs; the form follows their changes.
  std::optional<TextInput> api_url_input;
  std::optional<TextInput> api_key_input;
  // The fields' texts as last seen: a change from them is an edit.
  std::string seen_api_url;
  std::string seen_api_key;
  std::vector<loom::app::Subscription> subscriptions;
  loom::app::WeakEntity<ProviderFormRenderer> self;

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// LM Studio, Ollama and Amazon Bedrock: the providers whose address the user chooses.
bool has_url_field(ai::provider::ProviderKind kind);
// Every provider but LM Studio and Ollama.
bool has_key_field(ai::provider::ProviderKind kind);

// The input's text, written there by the program (not an edit of the user's).
void set_input_text(const TextInput& input, std::string_view text, loom::app::App& app);

}  // namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xrenderer
