/*
 * Applies style steps from last to first, so earlier entries override later ones, and skips empty
 * functions.
 */
#include "headless/components/text_input/text_input_config.h"

namespace headless::components::text_input {

loom::style::StyleRefinement fold_style_steps(const std::vector<StyleStep>& steps, loom::style::StyleRefinement base) {
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if (*it) base = (*it)(std::move(base));
  }
  return base;
}

}  // namespace headless::components::text_input
