#pragma once
// Style modifiers: shared functions from a refinement to a refinement, kept
// in lists by the components that styled kits dress. A list is folded over
// an empty refinement from its last entry to its first, so where two set
// the same field the earlier one wins.
//
//   StyleModifiers hover {{modifier([](StyleRefinement r) { r.opacity = 0.8f; return r; })}};
//   StyleRefinement r = fold_style_modifiers(hover);

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "loom/style/style.h"

namespace loom::style {

using StyleModifier = std::shared_ptr<const std::function<StyleRefinement(StyleRefinement)>>;
using StyleModifiers = std::optional<std::vector<StyleModifier>>;

template <class F>
StyleModifier modifier(F&& f) {
  return std::make_shared<const std::function<StyleRefinement(StyleRefinement)>>(std::forward<F>(f));
}

// The empty refinement for an absent list.
inline StyleRefinement fold_style_modifiers(const StyleModifiers& list) {
  StyleRefinement out;
  if (!list) return out;
  for (auto it = list->rbegin(); it != list->rend(); ++it) out = (**it)(std::move(out));
  return out;
}

inline void push_modifier(StyleModifiers& list, StyleModifier m) {
  if (!list) list.emplace();
  list->push_back(std::move(m));
}

}  // namespace loom::style
