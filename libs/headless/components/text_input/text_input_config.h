#pragma once
// TextInputConfig: what a text field or text area builder hands its input
// every frame. The style lists and the element base are the element's; the
// editing model reads the rest.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "loom/style/style.h"
#include "loom/style/text_style.h"
#include "xstd/shared_string.h"

namespace loom::components {
class Interactivity;
}

namespace headless::components::text_input {

class TextInputRenderer;

// One style step; a list of them is folded over an empty refinement from
// its last entry to its first, so the first entry wins.
using StyleStep = std::function<loom::style::StyleRefinement(loom::style::StyleRefinement)>;
loom::style::StyleRefinement fold_style_steps(const std::vector<StyleStep>& steps,
                                              loom::style::StyleRefinement base = {});

struct TextInputConfig {
  std::optional<std::size_t> rows;
  std::optional<std::size_t> max_rows;
  std::optional<std::size_t> min_rows;
  std::optional<xstd::SharedString> placeholder;
  std::optional<xstd::SharedString> default_value;
  // Called after every change of the text, in order.
  std::vector<std::function<void(TextInputRenderer&)>> input_callbacks;
  // The text displayed instead of the text while `masked` is set.
  std::function<xstd::SharedString(const std::string&)> mask;
  // A candidate text it answers false for is dropped with its edit.
  std::function<bool(const std::string&)> validate;
  bool disabled { false };
  bool masked { false };
  bool multi_line { false };
  loom::style::TextAlign text_align { loom::style::TextAlign::Left };

  // ---- Read by the element only
  // The builder's element base (id, style, listeners): the input's root div
  // takes it over once per frame.
  std::shared_ptr<loom::components::Interactivity> base;
  std::vector<StyleStep> text_style;
  std::vector<StyleStep> masked_text_style;
  std::vector<StyleStep> placeholder_text_style;
  std::optional<std::vector<StyleStep>> focus_style;
  // The selected range's fill; the selection's default when unset.
  std::optional<color::Hsla> selection_color;
};

}  // namespace headless::components::text_input
