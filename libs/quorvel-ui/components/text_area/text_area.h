#pragma once
// TextArea: the application's multi-line field, the headless text area
// dressed by the kit the Theme names when it is laid out. Its text,
// cursor, selection and undo history live in the input's renderer, kept
// under its element id (a name joined with the state key
// "TextInputState", or the call site), so they outlast a kit switch.
//
//   auto area = TextArea::named("Content");
//   area.area.config().placeholder = xstd::SharedString("Content");
//   area.area.config().rows = 5;
//   column.child(std::move(area).into_element());

#include <source_location>

#include "headless/components/field_appearance.h"
#include "headless/components/text_area/text_area.h"

namespace quorvel_ui::components::text_area {

class TextArea : public loom::components::DelegatingElement {
 public:
  static constexpr const char* kComponentName = "quorvel_ui::components::text_area::text_area::TextArea";

  static TextArea make(std::source_location where = std::source_location::current());
  // The element id `name` joined with "TextInputState".
  static TextArea named(xstd::SharedString name);

  headless::components::text_area::TextArea area;
  headless::components::FieldAppearance appearance;

  // The element base; stops with "default option value must be present"
  // when it is gone.
  loom::components::Interactivity& inner();

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(kComponentName); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
};

}  // namespace quorvel_ui::components::text_area
