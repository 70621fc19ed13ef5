/*
 * Wraps an icon's asset path in an svg element; the path is a string literal, which is what
 * from_static needs.
 */
#include "ai-icons/ai_icon_svg.h"

namespace ai_icons {

loom::components::Svg ai_icon_svg(AiIcon icon) {
  return loom::components::svg().with_path(xstd::SharedString::from_static(ai_icon_asset_path(icon)));
}

loom::element::AnyElement ai_icon_element(AiIcon icon) { return ai_icon_svg(icon).into_element(); }

}  // namespace ai_icons
