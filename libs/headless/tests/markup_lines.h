#pragma once
// A markup in its debug form, one item per line, for comparing markups in
// tests with readable differences.

#include <string>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"

namespace headless::components::rich_text::rich_text {

inline std::string lines_of(const std::vector<RichTextMarkup>& items) {
  std::string out;
  for (const auto& item : items) out += debug(item) + "\n";
  return out;
}

}  // namespace headless::components::rich_text::rich_text
