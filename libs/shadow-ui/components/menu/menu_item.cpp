/*
 * Fills style refinements for menu and select rows and for the panel, viewport and separator
 * around them, reading colours, sizes and spacing from the Theme. The fill functions write into
 * the refinement they are given, while item_text_color returns a modifier that carries its colours
 * with it and runs later. Callers holding raw bytes pass them through list_size and role_byte
 * first, because the fill functions index the Theme's arrays with the size as it comes.
 */
#include "shadow-ui/components/menu/menu_item.h"

#include <algorithm>
#include <array>

#include "headless/components/kit_style.h"
#include "headless/components/toast_frame.h"
#include "xlog/xlog.h"

namespace shadow_ui::components::menu {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;
using theme::Theme;

constexpr const char* kTarget = "shadow_ui::components::menu::menu_item::xrefine::menu_item_style";
// The position is the colour byte: 0 reads as Gray and 25 as Sky, so reordering the list changes
// which name a stored byte gets.
constexpr std::array<std::string_view, 26> kColorNames { "Gray",   "Gold",    "Bronze", "Brown", "Yellow", "Amber", "Orange",
                                                         "Tomato", "Red",     "Ruby",   "Crimson", "Pink", "Plum",  "Purple",
                                                         "Violet", "Iris",    "Indigo", "Blue",  "Cyan",  "Teal",  "Jade",
                                                         "Green",  "Grass",   "Lime",   "Mint",  "Sky" };

void set_all_padding(StyleRefinement& r, float v) {
  r.padding.top = ks::px_definite(v);
  r.padding.bottom = ks::px_definite(v);
  r.padding.left = ks::px_definite(v);
  r.padding.right = ks::px_definite(v);
}
}  // namespace

std::optional<std::string_view> scale_color_name(std::uint8_t color) {
  if (color >= kColorNames.size()) return std::nullopt;
  return kColorNames[color];
}

// The clamp keeps later lookups such as space[size + 4] at index 6 or below; a byte of 9 becomes
// 2.
std::size_t list_size(std::uint8_t size) { return std::min<std::size_t>(size, 2); }

// The range test comes before the cast, so a byte above Danger never becomes a role; this relies
// on Danger being the highest enumerator.
theme::ColorRole role_byte(std::uint8_t role) {
  return role <= static_cast<std::uint8_t>(theme::ColorRole::Danger) ? static_cast<theme::ColorRole>(role)
                                                                     : theme::ColorRole::Muted;
}

static void log_item_color(std::optional<std::string_view> color_name, theme::ColorRole role, color::Hsla a3) {
  if (color_name) {
    XLOG_DEBUG(kTarget, "color_name=Some({})", *color_name);
  } else {
    XLOG_DEBUG(kTarget, "color_name=None");
  }
  XLOG_DEBUG(kTarget, "color_variant={}", theme::color_role_name(role));
  XLOG_DEBUG(kTarget, "color={}", a3);
}

StyleRefinement shadow_ui_menu_item_style(StyleRefinement r, std::optional<std::string_view> color_name,
                                          theme::ColorRole role, const theme::ShadowUIPolychromy& scheme) {
  const theme::PolychromyScale& colors = Theme::scheme_role_colors(scheme, role);
  log_item_color(color_name, role, colors.alpha_step(3));
  r.text.color = colors.alpha_step(12);
  return r;
}

// The colour byte only reaches the log; the colour painted comes from role, or from the gray scale
// when disabled, in which case nothing is logged. The colours are captured by value because the
// modifier runs after this call has returned and must not refer to the Theme.
loom::style::StyleModifier item_text_color(bool disabled, std::uint8_t color, theme::ColorRole role, const Theme& t) {
  if (disabled) {
    const auto gray = t.polychromy().gray_scale.alpha_step(8);
    return loom::style::modifier([gray](StyleRefinement r) {
      r.text.color = gray;
      return r;
    });
  }
  const theme::PolychromyScale& colors = Theme::scheme_role_colors(t.polychromy(), role);
  return loom::style::modifier([name = scale_color_name(color), role, a3 = colors.alpha_step(3),
                                a12 = colors.alpha_step(12)](StyleRefinement r) {
    log_item_color(name, role, a3);
    r.text.color = a12;
    return r;
  });
}

void fill_menu_item_row(StyleRefinement& r, std::size_t size, const Theme& t) {
  r.text.font_size = ks::px_absolute(t.font_sizes[size]);
  r.text.line_height = ks::px_definite(t.line_heights[size]);
  r.corner_superellipse = 0.5f;
  const float factor = Theme::radius_factor(t.radius_kind, static_cast<std::uint8_t>(theme::ThemeVariant::ShadowUI),
                                            theme::RadiusKind::Medium);
  // With size 1 the row takes radius_steps[3] while the panel around it takes radius_steps[4], one
  // step further, both scaled by the same factor.
  ks::set_corner_radii(r, factor * t.radius_steps[size + 2]);
  r.padding.left = ks::px_definite(t.space[size + 1]);
  r.padding.right = ks::px_definite(t.space[size + 1]);
  r.size.height = ks::px_length(t.space[size + 4]);
  r.display = loom::style::Display::Flex;
  r.flex_direction = loom::style::FlexDirection::Row;
  r.align_items = loom::style::AlignItems::Center;
  r.justify_content = loom::style::AlignContent::FlexStart;
}

void fill_item_highlight(StyleRefinement& r, bool solid, theme::ColorRole role, const Theme& t) {
  const theme::PolychromyScale& colors = Theme::scheme_role_colors(t.polychromy(), role);
  if (solid) {
    r.background = ks::solid(colors.step(9));
    r.text.color = colors.step(2);
  } else {
    r.background = ks::solid(colors.alpha_step(4));
    r.text.color = colors.alpha_step(11);
  }
}

void fill_list_panel(StyleRefinement& r, std::size_t size, theme::ColorRole role, const Theme& t) {
  const theme::ShadowUIPolychromy& scheme = t.polychromy();
  r.box_shadow = ks::with_level({}, Theme::shadows_from_scale(scheme)[4]);
  r.corner_superellipse = 0.5f;
  headless::components::border_all(r, 1);
  // The role colours only the border; the background stays muted whatever role is passed.
  r.border_color = Theme::role_color(scheme, role);
  r.background = ks::solid(scheme.muted_scale.step(2));
  const float factor = Theme::radius_factor(t.radius_kind, static_cast<std::uint8_t>(theme::ThemeVariant::ShadowUI),
                                            theme::RadiusKind::Medium);
  ks::set_corner_radii(r, factor * t.radius_steps[size + 3]);
}

// Size 0 pads with space[0]; sizes 1 and 2 share space[1].
void fill_list_viewport(StyleRefinement& r, std::size_t size, const Theme& t) { set_all_padding(r, t.space[size == 0 ? 0 : 1]); }

void fill_list_separator(StyleRefinement& r, std::size_t size, const Theme& t) {
  r.size.height = ks::px_length(1);
  r.background = ks::solid(t.polychromy().muted_scale.alpha_step(6));
  r.margin.top = ks::px_length(t.space[1]);
  r.margin.bottom = ks::px_length(t.space[1]);
  // Size 0 insets the right by space[1] and the left by space[1] + space[3]; sizes 1 and 2 use
  // space[2] and space[4] + space[2]. The left inset is thus the right one plus the indent.
  r.margin.right = ks::px_length(size == 0 ? t.space[1] : t.space[2]);
  // Past the indicator column, under the row text.
  r.margin.left = ks::px_length(size == 0 ? t.space[1] + t.space[3] : t.space[4] + t.space[2]);
}

}  // namespace shadow_ui::components::menu
