#pragma once
// TextArea: the application's multi-line text input (a system prompt, the
// message being written), the headless text area dressed by the kit the
// Theme names when it is laid out. Its id is the element name given, so the text,
// cursor and history stay with the name across frames and a kit switch.
//
//   auto area = TextArea::make("SystemPromptTextArea");
//   area.area.config().rows = 5;
//   column.child(std::move(area).into_element());

#include <string_view>

#include "headless/components/field_appearance.h"
#include "headless/components/text_area/text_area.h"

namespace quorvel_ui::components::text_area {

class TextArea : public loom::components::DelegatingElement {
 public:
  static constexpr const char* kComponentName = "quorvel_ui::components::text_area::text_area::TextArea";

  static TextArea make(std::string_view name);

  headless::components::text_area::TextArea area;
  headless::components::FieldAppearance appearance;

  // The element base; stops with "default option value must be present"
  // when it is gone.
  loom::components::Interactivity& inner();
  // Focusable, a tab stop with that index (as a button's).
  TextArea&& set_value_with_flags(std::int64_t tab_index) &&;

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(kComponentName); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
};

}  // namespace quorvel_ui::components::text_area
