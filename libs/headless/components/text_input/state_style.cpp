/*
 * Folds the style steps of the input's current state over a base style, with masking taking
 * precedence over the placeholder.
 */
#include "headless/components/text_input/state_style.h"

namespace headless::components::text_input {

loom::style::StyleRefinement fold_state_style(const TextInputRenderer& input, loom::style::StyleRefinement base) {
  const TextInputConfig& cfg = input.config();
  if (cfg.masked) {
    // Saved first, because the masked steps may set their own colour.
    const std::optional<color::Hsla> text_color = base.text.color;
    base = fold_style_steps(cfg.masked_text_style, std::move(base));
    if (!input.rope().empty()) base.text.color = text_color;
    return base;
  }
  if (input.shows_placeholder()) return fold_style_steps(cfg.placeholder_text_style, std::move(base));
  return base;
}

}  // namespace headless::components::text_input
