/*
 * Opens select and menu lists in a test window with the Shadow UI styles and compares the painted
 * quads with colours, radii and spacing taken from the Theme. The painted cases go through one
 * helper that builds the window; a test then finds the panel, separator or highlighted row by
 * colour or bounds and measures it. Values that need no painting are checked by calling the style
 * functions and list builders directly. The four appearance bytes are laid out differently for the
 * two lists: a menu has its variant first and its size third, a select its size second and its
 * variant third.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/tests/list_overlay_window.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/menu/menu_item.h"
#include "shadow-ui/components/select/select_content.h"
#include "xlog/xlog.h"

namespace shadow_ui::components {
namespace {

using color::Hsla;
using list_overlay::ListWindow;
using list_overlay::quads_of;
using list_overlay::shadows_at;
using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;
using theme::Theme;

// Passes the style functions of both lists, the expected panel fill and a Theme of variant 1,
// which is Shadow UI. `is_menu` tells the window which list to build, so a test can run the same
// checks over both.
ListWindow shadow_list(bool is_menu, std::vector<list_overlay::Row> rows, std::array<std::uint8_t, 4> a, bool dark) {
  return ListWindow(
      is_menu, std::move(rows), a, dark, [](auto& l, const Theme& t) { select::shadow_ui_select_content_styles(l, t); },
      [](auto& l, const Theme& t) { select::shadow_ui_menu_content_styles(l, t); },
      [](const Theme& t) -> std::optional<Hsla> { return t.polychromy().muted_scale.step(2); },
      Theme::create(1, std::nullopt, std::nullopt));
}

const theme::PolychromyScale& muted(const Theme& t) { return Theme::scheme_role_colors(t.polychromy(), theme::ColorRole::Muted); }

TEST(ShadowUIListOverlayTest, PanelViewportAndSeparatorFollowTheSizeInBothModesAndBothLists) {
  // Size 5 expects the same numbers as size 2, so a size byte above the largest one takes the
  // largest look. `radius_step` counts from 1, while the Theme's array counts from 0.
  const struct {
    std::uint8_t size;
    float radius_step, pad, row_height, sep_left, sep_right;
  } sizes[] = { { 0, 4, 4, 24, 24, 8 }, { 1, 5, 8, 32, 36, 12 }, { 2, 6, 8, 40, 36, 12 }, { 5, 6, 8, 40, 36, 12 } };
  for (const bool dark : { false, true }) {
    for (const bool is_menu : { false, true }) {
      for (const auto& c : sizes) {
        const std::string name = std::string(is_menu ? "menu" : "select") + " size " + std::to_string(c.size) +
                                 (dark ? " dark" : " light");
        auto a = is_menu ? std::array<std::uint8_t, 4> { 0, 0, c.size, 2 } : std::array<std::uint8_t, 4> { 0, c.size, 1, 2 };
        // Two rows with default settings give exactly one separator, which lies between them.
        auto l = shadow_list(is_menu, { {}, {} }, a, dark);
        ASSERT_EQ(l.w.overlay_count(), 1u) << name;
        const Theme& t = l.theme();
        const auto* q = l.panel_quad();
        ASSERT_NE(q, nullptr) << name;
        const float factor = Theme::radius_factor(t.radius_kind, 1, theme::RadiusKind::Medium);
        // The Theme's radius kind scales the step. Size 1 uses step 5, which is `radius_steps[4]`
        // times the factor.
        EXPECT_FLOAT_EQ(q->corner_radii.top_left.value, factor * t.radius_steps[static_cast<std::size_t>(c.radius_step) - 1])
            << name;
        EXPECT_FLOAT_EQ(q->corner_superellipse, 0.5f) << name;
        // The border is painted over the background as a quad of its own.
        const loom::scene::Quad* border = nullptr;
        for (const auto& b : l.scene().quads()) {
          if (b.bounds == q->bounds && b.border_widths.top.value > 0) border = &b;
        }
        ASSERT_NE(border, nullptr) << name;
        EXPECT_FLOAT_EQ(border->border_widths.left.value, 1) << name;
        EXPECT_EQ(border->border_color, Theme::role_color(t.polychromy(), theme::ColorRole::Muted)) << name;
        EXPECT_EQ(shadows_at(l.scene(), q->bounds), Theme::shadows_from_scale(t.polychromy())[4].size()) << name;
        const Bounds p = q->bounds;
        // The separator is found by its colour alone, so nothing else in the scene may be painted
        // in this tone.
        auto lines = quads_of(l.scene(), t.polychromy().muted_scale.alpha_step(6));
        ASSERT_EQ(lines.size(), 1u) << name;
        const Bounds& line = lines.front()->bounds;
        EXPECT_FLOAT_EQ(line.size.height.value, 1) << name;
        // Measured from the panel's outer edge: 1 px of border, the padding and then the inset. At
        // size 1 the line starts 1 + 8 + 36 = 45 px from the left and ends 1 + 8 + 12 = 21 px
        // before the right edge.
        EXPECT_FLOAT_EQ(line.origin.x.value, p.origin.x.value + 1 + c.pad + c.sep_left) << name;
        EXPECT_FLOAT_EQ(line.origin.x.value + line.size.width.value,
                        p.origin.x.value + p.size.width.value - 1 - c.pad - c.sep_right)
            << name;
        // Menu and select rows are the same height by size.
        EXPECT_FLOAT_EQ(line.origin.y.value, p.origin.y.value + 1 + c.pad + c.row_height + 8) << name;
      }
    }
  }
}

TEST(ShadowUIListOverlayTest, AHoveredRowIsSolidOnlyForItsListsSolidByte) {
  // The byte that means solid differs by list: 1 for a select, 0 for a menu. Another value gives
  // the soft highlight.
  const struct {
    const char* name;
    bool menu;
    std::uint8_t variant;
    bool solid;
  } cases[] = {
    { "select 1", false, 1, true }, { "select 0", false, 0, false }, { "select 2", false, 2, false },
    { "menu 0", true, 0, true },    { "menu 1", true, 1, false },
  };
  for (const bool dark : { false, true }) {
    for (const auto& c : cases) {
      const std::string name = std::string(c.name) + (dark ? " dark" : " light");
      auto a = c.menu ? std::array<std::uint8_t, 4> { c.variant, 0, 1, 2 } : std::array<std::uint8_t, 4> { 0, 1, c.variant, 2 };
      auto l = shadow_list(c.menu, { {}, {} }, a, dark);
      const Theme& t = l.theme();
      const Hsla fill = c.solid ? muted(t).step(9) : muted(t).alpha_step(4);
      // Checked before the mouse moves, so that the one quad found afterwards must come from the
      // hover.
      EXPECT_TRUE(quads_of(l.scene(), fill).empty()) << name << ": highlighted before hover";
      // The second row is hovered. 32 is the row height at size 1, and 9 is the border of 1 px
      // plus the padding of 8 px.
      l.hover_row(1, 32, 9);
      auto found = quads_of(l.scene(), fill);
      ASSERT_EQ(found.size(), 1u) << name;
      EXPECT_FLOAT_EQ(found.front()->bounds.size.height.value, 32) << name;
      if (!c.menu) {
        EXPECT_FLOAT_EQ(found.front()->corner_radii.top_left.value,
                        button::shadow_ui_radius(t, theme::RadiusKind::Medium, 4))
            << name;
      }
    }
  }
}

TEST(ShadowUIListOverlayTest, ADisabledRowNeverHighlightsAndTakesGrayA8) {
  for (const bool is_menu : { false, true }) {
    auto a = is_menu ? std::array<std::uint8_t, 4> { 0, 0, 1, 2 } : std::array<std::uint8_t, 4> { 0, 1, 1, 2 };
    // Only the second row is disabled, and it is the one hovered. An unchanged number of quads
    // shows that no highlight was added.
    auto l = shadow_list(is_menu, { {}, { true, 26 } }, a, false);
    const std::size_t before = l.scene().quads().size();
    l.hover_row(1, 32, 9);
    EXPECT_EQ(l.scene().quads().size(), before) << (is_menu ? "menu" : "select");
  }
  // The text colour is read from the style itself, without a window. The item is given the Danger
  // role on purpose: gray must still win when it is disabled.
  const Theme t = Theme::create(1, std::nullopt, std::nullopt);
  headless::components::select::SelectItem item;
  item.disabled = true;
  item.appearance[4] = static_cast<std::uint8_t>(theme::ColorRole::Danger);
  item = select::shadow_ui_select_item_styles(std::move(item), t);
  const auto row = loom::style::fold_style_modifiers(item.row_style);
  EXPECT_EQ(row.text.color, t.polychromy().gray_scale.alpha_step(8));
  EXPECT_EQ(row.size.height, loom::geometry::Length(loom::geometry::px(32)));
}

TEST(ShadowUIListOverlayTest, EveryRowRenderLogsItsColourAndTakesRoleA12) {
  auto l = shadow_list(false, { {}, { false, 20 } }, { 0, 1, 1, 2 }, false);
  // The capture starts after the list was first drawn, so the redraw is needed to make the rows
  // log again.
  xlog::ScopedCapture capture;
  l.w.redraw();
  l.hover_row(0, 32, 9);
  constexpr const char* kTarget = "shadow_ui::components::menu::menu_item::xrefine::menu_item_style";
  EXPECT_TRUE(capture.contains(kTarget, "color_name=None"));
  EXPECT_TRUE(capture.contains(kTarget, "color_name=Some(Jade)"));
  EXPECT_TRUE(capture.contains(kTarget, "color_variant=Muted"));
  const Theme& t = l.theme();
  EXPECT_TRUE(capture.contains(kTarget, fmt::format("color={}", muted(t).alpha_step(3))));
  // Called directly with no colour name, so the text colour has to come from the role that is
  // passed in.
  const auto r = menu::shadow_ui_menu_item_style({}, std::nullopt, theme::ColorRole::Danger, t.polychromy());
  EXPECT_EQ(r.text.color, Theme::scheme_role_colors(t.polychromy(), theme::ColorRole::Danger).alpha_step(12));
}

TEST(ShadowUIListOverlayTest, TheSchemeSelectBuildersSetTheListBytesAndRowIds) {
  // Each builder writes one byte of its own: soft_rows the third, primary_panel the fourth. The 2
  // is one of the values that give a select the soft highlight.
  headless::components::select::SelectListState list;
  select::soft_rows(list);
  select::primary_panel(list);
  EXPECT_EQ(list.appearance[2], 2);
  EXPECT_EQ(list.appearance[3], 0);
  // Row ids follow the position in the list, starting at 0, so the second item gets 1.
  select::push_item(list, {});
  select::push_item(list, {});
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[1].item->element_id, loom::element::ElementId::integer(1));
}

}  // namespace
}  // namespace shadow_ui::components
