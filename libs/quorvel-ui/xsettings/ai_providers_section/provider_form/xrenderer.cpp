/*
 * Draws a provider's form and decides which fields it has. The kind of the provider selects the
 * URL field, the key field or both, and the same two tests steer Save and Reset, so what is shown
 * and what is acted on agree. The elements are rebuilt on each render, while typed text, pending
 * edits and status live on in the renderer and its input entities. Clicks on the buttons go to the
 * Save and Reset functions with handles to the provider and the renderer.
 */
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xrenderer.h"

#include <fmt/format.h>

#include "headless/components/kit_style.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/rich_text/rich_text/rich_text.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xcomponents/ok_button.h"
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xcomponents/reset_button.h"
#include "rope/rope.h"
#include "theme/theme.h"

namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xrenderer {

using ai::provider::Provider;
using ai::provider::ProviderKind;
using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
using components::button::Button;
namespace ks = headless::components::kit_style;

bool has_url_field(ProviderKind kind) {
  return kind == ProviderKind::LMStudio || kind == ProviderKind::Ollama || kind == ProviderKind::AmazonBedrock;
}

// Together with has_url_field this gives each kind at least one field: LM Studio and Ollama the
// URL only, Amazon Bedrock both, and the others the key only.
bool has_key_field(ProviderKind kind) { return kind != ProviderKind::LMStudio && kind != ProviderKind::Ollama; }

// Replaces the whole text, drops the selection, which referred to the old text, and puts the
// cursor at the end, counted in bytes: 3 for "abc", 0 for "". The notify reaches the form's
// observer, so a caller that does not want an edit recorded must set the last seen text first.
void set_input_text(const TextInput& input, std::string_view text, App& app) {
  input.update(app, [&](headless::components::text_input::TextInputRenderer& r, auto& cx) {
    r.set_rope(rope::Rope(text));
    r.clear_selection();
    r.place_cursor(text.size());
    cx.notify();
  });
}

namespace {

// A field at most 32 rem wide that takes the row's free width.
loom::element::AnyElement field_box(components::text_field::TextField field) {
  return loom::components::div()
      .style([](StyleRefinement& s) {
        s.flex_grow = 1;
        s.flex_shrink = 1;
        // A zero minimum lets the field shrink below the width of its content; otherwise a long
        // URL could push the buttons out of the row.
        s.min_size.width = Length(loom::geometry::px(0));
        s.max_size.width = Length(FixedLength::rems(32));
      })
      .child(std::move(field).into_element())
      .into_element();
}

}  // namespace

loom::element::AnyElement ProviderFormRenderer::render(Window&, App& app) {
  // Nothing can be drawn until ProviderForm has handed over the provider and both inputs.
  if (!provider || !api_url_input || !api_key_input) return loom::components::div().into_element();
  const theme::Theme& theme = app.global<theme::Theme>();
  // A copy of the provider, so the values used below do not depend on a reference into the app's
  // state.
  const Provider record = provider->read(app);
  const std::string id(record.id().view());
  const Entity<Provider> provider_entity = *provider;
  // `self` is weak so that the renderer does not own itself; the click listeners below need a
  // strong handle.
  const auto self_entity = self.upgrade();
  if (!self_entity) return loom::components::div().into_element();
  const Entity<ProviderFormRenderer> renderer = *self_entity;
  // Save sets Awaiting before its task starts. Disabling both buttons then keeps a click from
  // starting a second Save or a Reset while the first is at work.
  const bool awaiting = status.kind == components::async_status_icon::AsyncStatus::Kind::Awaiting;

  auto fields = loom::components::div().style([&](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.align_items = loom::style::AlignItems::Center;
    s.justify_content = loom::style::AlignContent::SpaceBetween;
    s.gap.width = ks::px_definite(theme.space[2]);
    s.size.width = Length(DefiniteLength::fraction(1));
  });
  if (has_url_field(record.kind())) {
    auto url = components::text_field::TextField::make();
    url.field.renderer = *api_url_input;
    // The field element is new on each render but the input entity is the same one, which keeps
    // the typed text and the cursor across frames.
    url.field.config.default_value = record.api_url();
    // The provider's id keeps this name distinct among the several forms of the tab.
    url.inner().bounds_name = "api_url_field_" + id;
    fields.children.push_back(field_box(std::move(url).set_value_with_flags(0)));
  }
  if (has_key_field(record.kind())) {
    auto key = components::text_field::TextField::make();
    key.field.renderer = *api_key_input;
    // A provider without a key gives an empty default.
    key.field.config.default_value = record.api_key().value_or(xstd::SharedString());
    // NOTE: the key's characters are never drawn: one "*" stands for each byte.
    key.field.config.masked = true;
    // The mask has as many bytes as the text, so a byte offset such as the cursor's is valid in
    // both: "abc" gives "***", and "é", two bytes in UTF-8, gives "**".
    key.field.config.mask = [](const std::string& text) { return xstd::SharedString(std::string(text.size(), '*')); };
    key.inner().bounds_name = "api_key_field_" + id;
    fields.children.push_back(field_box(std::move(key).set_value_with_flags(0)));
  }
  auto reset = Button::make();
  reset.button.variant = components::button::ButtonVariant::Soft;
  reset.button.role = theme::ColorRole::Muted;
  reset.button.disabled = awaiting;
  reset.inner().bounds_name = "reset_" + id;
  // The handles are captured by value because the listener runs after this render has returned.
  reset.inner().click_listeners.push_back([provider_entity, renderer](const loom::components::ClickEvent&, Window&, App& a) {
    xcomponents::reset_button::reset_provider_form(provider_entity, renderer, a);
  });
  auto save = Button::make();
  save.button.role = theme::ColorRole::Primary;
  save.button.disabled = awaiting;
  save.inner().bounds_name = "save_" + id;
  save.inner().click_listeners.push_back([provider_entity, renderer](const loom::components::ClickEvent&, Window&, App& a) {
    xcomponents::ok_button::save_provider_form(provider_entity, renderer, a);
  });
  auto status_box = loom::components::div().child(components::async_status_icon::AsyncStatusIcon(status).into_element());
  status_box.interactivity.bounds_name = "status_" + id;
  auto actions = loom::components::div()
                     .style([&](StyleRefinement& s) {
                       s.display = loom::style::Display::Flex;
                       s.flex_direction = loom::style::FlexDirection::Row;
                       s.align_items = loom::style::AlignItems::Center;
                       s.gap.width = ks::px_definite(theme.space[1]);
                       // The buttons keep their full width; when the row is narrow, the fields
                       // give way instead.
                       s.flex_shrink = 0;
                     })
                     .child(std::move(status_box).into_element())
                     .child(std::move(reset).child_str("Reset").into_element())
                     .child(std::move(save).child_str("Save").into_element());
  // Added after the fields, so the status and buttons stand at the row's end whichever fields are
  // present.
  fields.children.push_back(std::move(actions).into_element());

  const bool last = is_last;
  auto description = loom::components::div()
                         .style([](StyleRefinement& s) { s = components::form::small_text_style(std::move(s)); })
                         .child(components::rich_text::rich_text::RichText(loom::element::ElementId::name("Instruction"),
                                                                           record.instructions())
                                    .into_element());
  auto body = loom::components::div()
                  .style([&](StyleRefinement& s) {
                    s.display = loom::style::Display::Flex;
                    s.flex_direction = loom::style::FlexDirection::Column;
                    s.gap.height = ks::px_definite(theme.space[2]);
                    s.padding.top = ks::px_definite(theme.space[2]);
                    s.padding.bottom = ks::px_definite(theme.space[3]);
                    s.size.width = Length(DefiniteLength::fraction(1));
                    // The line separates this form from the next one, so the last form has none.
                    if (!last) {
                      s.border_widths.bottom = ks::px_absolute(1);
                      color::Hsla line = theme::gray_scale(theme.scales).step(7);
                      // Halves the opacity of a local copy, an alpha of 1.0 becoming 0.5; the
                      // theme's own colour is unchanged.
                      line.a *= 0.5f;
                      s.border_color = line;
                    }
                  })
                  .child(std::move(description).into_element())
                  .child(std::move(fields).into_element());
  body.interactivity.bounds_name = "provider_form_body_" + id;
  auto form = loom::components::div()
                  .style([&](StyleRefinement& s) {
                    s.display = loom::style::Display::Flex;
                    s.flex_direction = loom::style::FlexDirection::Column;
                    s.align_items = loom::style::AlignItems::FlexStart;
                    s.size.width = Length(DefiniteLength::fraction(1));
                    // The form fills the width it is given up to 64 rem, twice the limit of a
                    // single field.
                    s.max_size.width = Length(FixedLength::rems(64));
                    s.padding.top = ks::px_definite(theme.space[2]);
                    s.padding.left = ks::px_definite(theme.space[5]);
                    s.padding.right = ks::px_definite(theme.space[5]);
                    s.gap.height = ks::px_definite(theme.space[1]);
                  })
                  .child(loom::components::div()
                             .style([](StyleRefinement& s) { s.text.font_weight = loom::style::FontWeight {600}; })
                             .child(loom::text::span(record.name()))
                             .into_element())
                  .child(std::move(body).into_element());
  form.interactivity.bounds_name = "provider_form_" + id;
  return std::move(form).into_element();
}

}  // namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xrenderer
