#pragma once
// The "Shadow UI" look of menu and select rows and of the lists around
// them: row text in the role's a12, the highlight by variant, the panel
// (role border, muted step 2, shadow level 5, corners by size), its
// viewport padding and the separator lined up with the row text.

#include <cstdint>
#include <optional>

#include "loom/style/style.h"
#include "loom/style/style_modifiers.h"
#include "theme/theme.h"

namespace shadow_ui::components::menu {

// The name of a colour byte; none for 26 and beyond.
std::optional<std::string_view> scale_color_name(std::uint8_t color);

// Logs "color_name=", "color_variant=" and "color=" (role a3), then sets
// the text colour to role a12.
loom::style::StyleRefinement shadow_ui_menu_item_style(loom::style::StyleRefinement r,
                                                       std::optional<std::string_view> color_name, theme::ColorRole role,
                                                       const theme::ShadowUIPolychromy& scheme);
// Gray a8 for a disabled row, else the menu item style, applied (and
// logged) each time the row is rendered.
loom::style::StyleModifier item_text_color(bool disabled, std::uint8_t color, theme::ColorRole role,
                                           const theme::Theme& theme);
// A menu row of size 0 to 2: type step 1 + size, corners of radius step
// 3 + size (smoothed), side padding space step 2 + size, height space step
// 5 + size, a centred flex row.
void fill_menu_item_row(loom::style::StyleRefinement& r, std::size_t size, const theme::Theme& theme);
// Solid: role step 9 behind role step 2 text; Soft: role a4 behind role a11.
void fill_item_highlight(loom::style::StyleRefinement& r, bool solid, theme::ColorRole role, const theme::Theme& theme);

// Size bytes beyond 2 read as 2; role bytes beyond Danger as Muted.
std::size_t list_size(std::uint8_t size);
theme::ColorRole role_byte(std::uint8_t role);

void fill_list_panel(loom::style::StyleRefinement& r, std::size_t size, theme::ColorRole role, const theme::Theme& theme);
void fill_list_viewport(loom::style::StyleRefinement& r, std::size_t size, const theme::Theme& theme);
void fill_list_separator(loom::style::StyleRefinement& r, std::size_t size, const theme::Theme& theme);

}  // namespace shadow_ui::components::menu
