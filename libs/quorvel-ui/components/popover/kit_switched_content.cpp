/*
 * Puts the caller's modifiers ahead of the kit's: `first` [a, b] and `list` [k] give [a, b, k],
 * while a null or empty `first` changes nothing.
 */
#include "quorvel-ui/components/popover/kit_switched_content.h"

namespace quorvel_ui::components::popover {

void prepend_modifiers(loom::style::StyleModifiers& list, const loom::style::StyleModifiers& first) {
  if (!first || first->empty()) return;
  std::vector<loom::style::StyleModifier> joined = *first;
  if (list) joined.insert(joined.end(), list->begin(), list->end());
  list = std::move(joined);
}

}  // namespace quorvel_ui::components::popover
