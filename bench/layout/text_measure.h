#pragma once
// The text of the layout benchmarks: words of equal width wrapped into
// lines, as many per line as fit and at least one.

#include <algorithm>

#include "layout/tree.h"

namespace layout_bench {

struct Text {
  int words;
  float word;
  float line;
};

inline layout::Size<float> measure_text(const Text& t, const layout::MeasureInput& in) {
  int per_line = t.words;
  if (in.known_dimensions.width) {
    per_line = static_cast<int>(*in.known_dimensions.width / t.word);
  } else if (in.available_space.width.is_definite()) {
    per_line = static_cast<int>(in.available_space.width.value() / t.word);
  } else if (in.available_space.width.is_min_content()) {
    per_line = 1;
  }
  per_line = std::clamp(per_line, 1, t.words);
  int lines = (t.words + per_line - 1) / per_line;
  return { in.known_dimensions.width.value_or(static_cast<float>(per_line) * t.word),
           in.known_dimensions.height.value_or(static_cast<float>(lines) * t.line) };
}

}  // namespace layout_bench
