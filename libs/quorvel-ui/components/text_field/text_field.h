#pragma once
// TextField: the application's single-line field, the headless field
// dressed by the kit the Theme names when it is laid out. The field's text,
// cursor, selection and undo history live in the input's renderer, kept
// under the call-site id, so they outlast a kit switch.
//
//   auto field = TextField::make();
//   field.field.config.placeholder = xstd::SharedString("Search");
//   field.appearance.size = 1;
//   row.child(std::move(field).into_element());

#include <source_location>

#include "headless/components/field_appearance.h"
#include "headless/components/text_field/text_field.h"

namespace quorvel_ui::components::text_field {

class TextField : public loom::components::DelegatingElement {
 public:
  static constexpr const char* kComponentName = "quorvel_ui::components::text_field::text_field::TextField";

  static TextField make(std::source_location where = std::source_location::current());

  headless::components::text_field::TextField field;
  headless::components::FieldAppearance appearance;

  // The element base; stops with "default option value must be present"
  // when it is gone.
  loom::components::Interactivity& inner();
  // Focusable, a tab stop with that index (as a button's).
  TextField&& set_value_with_flags(std::int64_t tab_index) &&;

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(kComponentName); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
};

}  // namespace quorvel_ui::components::text_field
