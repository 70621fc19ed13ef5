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

// The function of a modifier that refines what it is given with a kept
// refinement, which its owner keeps alive with the modifier. A fold
// recognises it and refines in place: a refinement is over a kilobyte, and
// going through the function moves it in and out.
struct RefineWith {
  const StyleRefinement* refinement;
  StyleRefinement operator()(StyleRefinement r) const {
    r.refine(*refinement);
    return r;
  }
};

// The empty refinement for an absent list.
inline StyleRefinement fold_style_modifiers(const StyleModifiers& list) {
  StyleRefinement out;
  if (!list) return out;
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    if (const auto* refine = (*it)->target<RefineWith>()) {
      out.refine(*refine->refinement);
    } else {
      out = (**it)(std::move(out));
    }
  }
  return out;
}

// `target` refined with the fold of `list`. When every entry refines with a
// kept refinement, each refines `target` in place, last entry first:
// refining is associative, and this spares the fold's kilobyte-sized copy.
inline void refine_with_fold(StyleRefinement& target, const StyleModifiers& list) {
  if (!list) return;
  for (const auto& m : *list) {
    if (!m->target<RefineWith>()) {
      target.refine(fold_style_modifiers(list));
      return;
    }
  }
  for (auto it = list->rbegin(); it != list->rend(); ++it) target.refine(*(*it)->target<RefineWith>()->refinement);
}

inline void push_modifier(StyleModifiers& list, StyleModifier m) {
  if (!list) list.emplace();
  list->push_back(std::move(m));
}

}  // namespace loom::style
