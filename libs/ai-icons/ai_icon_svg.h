#pragma once
// The AI icons as svg elements: the icon's embedded asset at the size the
// style gives it.
//
//   row.child(ai_icons::ai_icon_element(ai_icons::provider_ai_icon(provider.icon())));

#include "ai-icons/ai_icon.h"
#include "loom/components/svg.h"

namespace ai_icons {

// A default svg element whose path is the icon's asset path.
loom::components::Svg ai_icon_svg(AiIcon icon);
// The same, as an element ready to be added as a child.
loom::element::AnyElement ai_icon_element(AiIcon icon);

}  // namespace ai_icons
