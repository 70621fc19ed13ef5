/*
 * Opens a select or a menu in a headless window, styled by the kit, and compares the painted quads
 * and shadows with tables of expected numbers. One helper builds both kinds of list, so most tests
 * loop over the two lists and the two colour modes with the same assertions. Painted parts are
 * found by their fill colour, read from the window's own Theme, and are then measured against the
 * panel. Hover tests look at the scene before and after the pointer moves onto the second row. The
 * last test calls the item style function directly and needs no window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/kit_style.h"
#include "headless/tests/list_overlay_window.h"
#include "radicle/components/menu/menu_content.h"
#include "radicle/components/select/select_content.h"

namespace radicle::components {
namespace {

using color::Hsla;
using list_overlay::ListWindow;
using list_overlay::quads_of;
using list_overlay::shadows_at;
using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;

// Both style callbacks are handed over and `is_menu` tells which list is opened. The size is
// captured by value in each, so the callbacks stay valid after this function returns.
ListWindow radicle_list(bool is_menu, std::vector<list_overlay::Row> rows, std::uint8_t size, std::array<std::uint8_t, 4> a,
                        bool dark) {
  return ListWindow(
      is_menu, std::move(rows), a, dark,
      [size](auto& l, const theme::Theme& t) { select::radicle_select_content_styles(l, size, t); },
      [size](auto& l, const theme::Theme& t) { menu::radicle_menu_content_styles(l, size, t); });
}

// Expected pixels for one size. Panel measures are shared by both lists, while the separator's
// insets differ: a select has separate left and right values, a menu uses one value for both
// sides.
struct SizeCase {
  std::uint8_t size;
  float radius, pad, row_height;
  float select_left, select_right, menu_side;
};
// Size 7 repeats the numbers of size 2, which pins the clamping of a size byte that is too large.
const SizeCase kSizes[] = {
  { 0, 6, 4, 24, 16, 8, 8 },
  { 1, 8, 8, 32, 24, 12, 8 },
  { 2, 8, 8, 40, 24, 12, 12 },
  { 7, 8, 8, 40, 24, 12, 12 },  // beyond the table: the largest size
};

// Each combination of mode, list and size opens its own window. The two default rows have one
// separator between them, and the expected geometry is built up from that.
TEST(RadicleListOverlayTest, PanelContainerAndSeparatorFollowTheSizeInBothModesAndBothLists) {
  for (const bool dark : { false, true }) {
    for (const bool is_menu : { false, true }) {
      for (const auto& c : kSizes) {
        // The four bytes are ordered differently per list: the size is the third byte for a menu
        // and the second for a select.
        std::array<std::uint8_t, 4> a = is_menu ? std::array<std::uint8_t, 4> { 0, 0, c.size, 2 }
                                                : std::array<std::uint8_t, 4> { 0, c.size, 1, 2 };
        auto l = radicle_list(is_menu, { {}, {} }, c.size, a, dark);
        const std::string name = std::string(is_menu ? "menu" : "select") + " size " + std::to_string(c.size) +
                                 (dark ? " dark" : " light");
        ASSERT_EQ(l.w.overlay_count(), 1u) << name;
        const theme::Theme& t = l.theme();
        const Bounds p = l.panel();
        const auto* q = quads_of(l.scene(), theme::Theme::panel_background(t.scales)).front();
        EXPECT_FLOAT_EQ(q->corner_radii.top_left.value, c.radius) << name;
        // The rows are 100 px wide, with padding on both sides: size 1 gives 100 + 2 × 8 = 116.
        EXPECT_FLOAT_EQ(p.size.width.value, 100 + 2 * c.pad) << name;
        // Two rows, the padding above and below, and 17 px for the separator (a 1 px line with 8
        // px on either side). Size 1 gives 16 + 64 + 17 = 97.
        EXPECT_FLOAT_EQ(p.size.height.value, 2 * c.pad + 2 * c.row_height + 17) << name;
        EXPECT_EQ(shadows_at(l.scene(), p), theme::Theme::overlay_shadows(t.scales)[4].size()) << name;
        if (dark) {
          EXPECT_EQ(theme::Theme::panel_background(t.scales), theme::gray_scale(t.scales).step(2)) << name;
        } else {
          EXPECT_EQ(theme::Theme::panel_background(t.scales), (Hsla { 0, 0, 1, 1 })) << name;
        }
        auto lines = quads_of(l.scene(), theme::gray_scale(t.scales).alpha_step(6));
        // Exactly one quad may have this fill; the measurements below rely on it being the
        // separator.
        ASSERT_EQ(lines.size(), 1u) << name;
        const float left = is_menu ? c.menu_side : c.select_left;
        const float right = is_menu ? c.menu_side : c.select_right;
        const Bounds& line = lines.front()->bounds;
        EXPECT_FLOAT_EQ(line.size.height.value, 1) << name;
        // The insets count from the padded area, not from the panel's edge. For a select of size 0
        // the line starts at 4 + 16 = 20 and ends at 108 - 4 - 8 = 96 from the panel's left.
        EXPECT_FLOAT_EQ(line.origin.x.value, p.origin.x.value + c.pad + left) << name;
        EXPECT_FLOAT_EQ(line.origin.x.value + line.size.width.value, p.origin.x.value + p.size.width.value - c.pad - right)
            << name;
        EXPECT_FLOAT_EQ(line.origin.y.value, p.origin.y.value + c.pad + c.row_height + 8) << name;
      }
    }
  }
}

// What a hovered row paints, by list, variant byte, high contrast and colour.
struct HighlightCase {
  // The name only labels failures. `fill` takes the row's colour scale and returns the expected
  // highlight, so one entry serves both modes.
  const char* name;
  bool menu;
  std::uint8_t variant;
  bool high_contrast;
  std::uint8_t color;
  std::function<Hsla(const theme::ColorScale&)> fill;
};

TEST(RadicleListOverlayTest, AHoveredRowTakesTheHighlightOfItsVariantInBothModes) {
  // The variant byte does not mean the same in both lists: solid is 1 for a select and 0 for a
  // menu. High contrast moves the solid menu highlight from step 9 to step 12 for colour 26, but
  // colour 21 stays at step 9.
  const HighlightCase cases[] = {
    { "select solid", false, 1, false, 26, [](const theme::ColorScale& s) { return s.step(9); } },
    { "select soft 0", false, 0, false, 26, [](const theme::ColorScale& s) { return s.alpha_step(4); } },
    { "select soft 2", false, 2, false, 26, [](const theme::ColorScale& s) { return s.alpha_step(4); } },
    { "menu solid", true, 0, false, 26, [](const theme::ColorScale& s) { return s.step(9); } },
    { "menu soft", true, 1, false, 26, [](const theme::ColorScale& s) { return s.alpha_step(4); } },
    { "menu solid high contrast", true, 0, true, 26, [](const theme::ColorScale& s) { return s.step(12); } },
    { "menu solid high contrast coloured", true, 0, true, 21, [](const theme::ColorScale& s) { return s.step(9); } },
  };
  for (const bool dark : { false, true }) {
    for (const auto& c : cases) {
      const std::uint8_t hc = c.high_contrast ? 1 : 0;
      // A menu takes variant, high contrast, size; a select takes high contrast, size, variant.
      // The size is 1 in both.
      std::array<std::uint8_t, 4> a = c.menu ? std::array<std::uint8_t, 4> { c.variant, hc, 1, 2 }
                                             : std::array<std::uint8_t, 4> { hc, 1, c.variant, 2 };
      auto l = radicle_list(c.menu, { {}, { false, c.color } }, 1, a, dark);
      const std::string name = std::string(c.name) + (dark ? " dark" : " light");
      const theme::Theme& t = l.theme();
      const auto& accent = theme::scale_for_color(t.scales, menu::color_byte(c.color), theme::ColorRole::Muted);
      const Hsla fill = c.fill(accent);
      // Without this check a quad that has the same fill at rest could pass for the highlight.
      EXPECT_TRUE(quads_of(l.scene(), fill).empty()) << name << ": highlighted before hover";
      // Points at the second row, counted from zero, with the row height and padding of size 1,
      // which is the size opened above.
      l.hover_row(1, 32, 8);
      auto found = quads_of(l.scene(), fill);
      ASSERT_EQ(found.size(), 1u) << name;
      const Bounds p = l.panel();
      EXPECT_EQ(found.front()->bounds.size.width.value, 100) << name;
      EXPECT_EQ(found.front()->bounds.size.height.value, 32) << name;
      // The second row starts below the padding, the first row and the separator: 8 + 32 + 17 = 57
      // px under the panel's top.
      EXPECT_FLOAT_EQ(found.front()->bounds.origin.y.value, p.origin.y.value + 8 + 32 + 17) << name;
      // Menus round by the theme default kind, selects by the row's own (medium).
      const float radius = t.radius(c.menu ? theme::RadiusKind::ThemeDefault : theme::RadiusKind::Medium, 0);
      EXPECT_FLOAT_EQ(found.front()->corner_radii.top_left.value, radius) << name;
    }
  }
}

// The hovered row differs from a plain one only in its disabled flag. Comparing the number of
// quads catches a highlight of any colour.
TEST(RadicleListOverlayTest, ADisabledRowNeverHighlights) {
  for (const bool is_menu : { false, true }) {
    std::array<std::uint8_t, 4> a = is_menu ? std::array<std::uint8_t, 4> { 0, 0, 1, 2 } : std::array<std::uint8_t, 4> { 0, 1, 1, 2 };
    auto l = radicle_list(is_menu, { {}, { true, 26 } }, 1, a, false);
    const std::size_t before = l.scene().quads().size();
    l.hover_row(1, 32, 8);
    EXPECT_EQ(l.scene().quads().size(), before) << (is_menu ? "menu" : "select");
  }
}

// The same look is changed step by step, so each check builds on the settings before it: first no
// colour, then Jade, then disabled.
TEST(RadicleListOverlayTest, RowTextTakesGrayA8WhenDisabledAndAccentA11WithAColour) {
  const theme::Theme t;
  menu::ItemLook look;
  look.size = 0;
  auto r = menu::radicle_menu_item_style({}, look, t);
  // With neither a colour nor the disabled flag the style leaves the text colour unset.
  EXPECT_FALSE(r.text.color.has_value());
  EXPECT_EQ(r.text.font_size, headless::components::kit_style::px_absolute(12));
  look.color = theme::ScaleColor::Jade;
  r = menu::radicle_menu_item_style({}, look, t);
  EXPECT_EQ(r.text.color, theme::scale_by_index(t.scales, theme::ScaleColor::Jade).alpha_step(11));
  // Jade is still set here, so the gray result shows that the disabled state wins over the row's
  // colour.
  look.disabled = true;
  look.size = 2;
  r = menu::radicle_menu_item_style({}, look, t);
  EXPECT_EQ(r.text.color, theme::gray_scale(t.scales).alpha_step(8));
  EXPECT_EQ(r.text.font_size, headless::components::kit_style::px_absolute(16));
}

}  // namespace
}  // namespace radicle::components
