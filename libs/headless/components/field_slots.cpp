/*
 * Turns each style slot into a step that refines whatever style it is given, and appends it to the
 * matching list of the input's config.
 */
#include "headless/components/field_slots.h"

namespace headless::components {

namespace {

text_input::StyleStep refining_step(loom::style::StyleRefinement refinement) {
  // The step owns its refinement and only reads it, so it can run any number of times.
  return [refinement = std::move(refinement)](loom::style::StyleRefinement r) {
    r.refine(refinement);
    return r;
  };
}

}  // namespace

void push_field_slots(text_input::TextInputConfig& config, FieldSlots slots) {
  config.text_style.push_back(refining_step(std::move(slots.text)));
  config.masked_text_style.push_back(refining_step(std::move(slots.masked)));
  loom::style::StyleRefinement placeholder;
  placeholder.text = std::move(slots.placeholder);
  config.placeholder_text_style.push_back(refining_step(std::move(placeholder)));
  // The focus list is optional and must exist before a step is appended.
  if (!config.focus_style) config.focus_style.emplace();
  config.focus_style->push_back(refining_step(std::move(slots.focus)));
  if (!config.selection_color) config.selection_color = slots.selection;
}

}  // namespace headless::components
