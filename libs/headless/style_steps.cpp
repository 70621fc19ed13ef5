#include "headless/style_steps.h"

namespace headless {

loom::components::Div black_background_step(loom::components::Div div) {
  return std::move(div).style([](loom::style::StyleRefinement& s) {
    s.background = loom::style::Background::solid(loom::style::Hsla::black());
  });
}

}  // namespace headless
