#pragma once
// The text style of a link in the kit the Theme names: the role's colour
// and a 1 px underline; no role reads as Primary.

#include <optional>

#include "loom/app/app.h"
#include "loom/style/text_style.h"
#include "theme/color_role.h"

namespace quorvel_ui::components::link {

loom::style::TextStyleRefinement render(std::optional<theme::ColorRole> role, loom::app::App& app);

}  // namespace quorvel_ui::components::link
