#pragma once
// The style of a text input's state on top of its text style: the masked
// steps while masked, else the placeholder's while it shows. A masked
// value that is there keeps the text colour: stars in the state's faint
// colour would read as an empty field.
//
//   div_style = fold_state_style(input, fold_style_steps(cfg.text_style));

#include "headless/components/text_input/xrenderer.h"

namespace headless::components::text_input {

loom::style::StyleRefinement fold_state_style(const TextInputRenderer& input, loom::style::StyleRefinement base);

}  // namespace headless::components::text_input
