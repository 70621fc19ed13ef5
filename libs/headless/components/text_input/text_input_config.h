#pragma once
// TextInputConfig: what a text field or text area builder hands its input
// every frame. The style lists and the element base are the element's; the
// editing model reads the rest.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "loom/style/text_style.h"
#include "xstd/shared_string.h"

namespace headless::components::text_input {

class TextInputRenderer;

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
};

}  // namespace headless::components::text_input
