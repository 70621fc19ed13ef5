#pragma once
// The four style slots a styled kit fills on a text input: its text style
// (sizing, colours, text), the masked state's style, the placeholder's text
// style and the focus look; and the colour of its selection.
//
//   push_field_slots(field.config, { base, muted, placeholder, focus_ring, selection });

#include <optional>

#include "headless/components/text_input/text_input_config.h"
#include "color/color.h"
#include "loom/style/style.h"
#include "loom/style/text_style.h"

namespace headless::components {

struct FieldSlots {
  loom::style::StyleRefinement text;
  loom::style::StyleRefinement masked;
  loom::style::TextStyleRefinement placeholder;
  loom::style::StyleRefinement focus;
  std::optional<color::Hsla> selection;
};

// Appends one step per slot. The steps go after the owner's own, which so
// keep the upper hand; a selection colour the owner set stays too.
void push_field_slots(text_input::TextInputConfig& config, FieldSlots slots);

}  // namespace headless::components
