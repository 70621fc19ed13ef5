#pragma once
// TextArea: the multi-line text input (the application's input bars). It
// is a text field over a multi-line configuration whose div also takes
// paste as it is, the three Enter actions by their flags, and moves and
// selections by visual rows and pages.
//
//   auto area = TextArea::new_at_caller();
//   area.flags.new_line_on_enter = false;   // Enter sends instead
//   parent.child(std::move(area).into_element());

#include <source_location>

#include "headless/components/text_area/text_area_actions.h"
#include "headless/components/text_field/text_field.h"

namespace headless::components::text_area {

class TextArea {
 public:
  static TextArea make(loom::element::ElementId id);
  static TextArea new_at_caller(std::source_location where = std::source_location::current());

  text_field::TextField field;
  LineBreakFlags flags;

  text_input::TextInputConfig& config() { return field.config; }
  loom::element::AnyElement into_element() &&;
};

// The area's handlers on the input's div, with the flags of this frame.
void text_area_extension(loom::components::Div& div, const loom::app::Entity<TextInputRenderer>& input,
                         LineBreakFlags flags);

}  // namespace headless::components::text_area
