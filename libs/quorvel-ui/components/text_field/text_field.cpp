/*
 * Wraps the headless text field and dresses it only at layout. request_layout picks the kit from
 * the Theme, has it write into the field's config together with the caller's appearance, and moves
 * the field out, so a TextField is good for one layout.
 */
#include "quorvel-ui/components/text_field/text_field.h"

#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/text_field/text_field.h"
#include "shadow-ui/components/text_field/text_field.h"
#include "xstd/panic.h"

namespace quorvel_ui::components::text_field {

// The default argument is evaluated at the caller, so the id follows the calling line. A helper
// that wraps this should pass its own caller's location on, or its fields all get the same id.
TextField TextField::make(std::source_location where) {
  TextField f;
  f.field = headless::components::text_field::TextField::make(loom::element::ElementId::code_location(where));
  return f;
}

loom::components::Interactivity& TextField::inner() {
  if (!field.config.base) xstd::panic("default option value must be present");
  return *field.config.base;
}

TextField&& TextField::set_value_with_flags(std::int64_t tab_index) && {
  button::set_tab_stop(inner(), tab_index);
  return std::move(*this);
}

std::pair<loom::element::LayoutId, loom::components::DelegatingElement::RequestLayoutState> TextField::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  if (shadow_ui_kit(theme)) {
    shadow_ui::components::text_field::shadow_ui_text_field_styles(field.config, appearance, theme);
  } else {
    radicle::components::text_field::radicle_text_field_styles(field.config, appearance, theme);
  }
  return layout_child(std::move(field).into_element(), window, app);
}

}  // namespace quorvel_ui::components::text_field
