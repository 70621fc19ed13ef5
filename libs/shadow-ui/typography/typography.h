#pragma once
// The "Shadow UI" link text style of the kit's typography.

#include "loom/style/text_style.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace shadow_ui::typography {

struct Link {
  xstd::SharedString text;
  theme::ColorRole role { theme::ColorRole::Primary };
};

// Role a11 with a 1 px underline of muted a6 blended over role a5.
loom::style::TextStyleRefinement shadow_ui_link(const Link& link, const theme::Theme& theme);

}  // namespace shadow_ui::typography
