#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/kit_style.h"
#include "headless/components/popover/popover_root.h"
#include "headless/tests/overlay_fixture.h"
#include "radicle/components/menu/menu_content.h"
#include "radicle/components/select/select_content.h"

namespace radicle::components {
namespace {

using color::Hsla;
using headless::components::popover::PopoverAnchor;
using headless::components::popover::PopoverAnchorType;
using headless::components::popover::PopoverRoot;
using loom::app::App;
using loom::element::ElementId;
using loom::geometry::px;
using loom::window::Window;
namespace hm = headless::components::menu;
namespace hs = headless::components::select;
namespace hp = headless::components::popover;

using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;
loom::style::Hsla style_color(Hsla c) { return { c.h, c.s, c.l, c.a }; }

// The quads of a colour, in paint order.
std::vector<const loom::scene::Quad*> quads_of(const loom::scene::Scene& scene, Hsla c) {
  std::vector<const loom::scene::Quad*> out;
  for (const auto& q : scene.quads()) {
    if (q.fill.color == style_color(c) && q.border_widths.top.value == 0) out.push_back(&q);
  }
  return out;
}
std::size_t shadows_at(const loom::scene::Scene& scene, const Bounds& b) {
  std::size_t n = 0;
  for (const auto& s : scene.shadows()) n += s.element_bounds == b;
  return n;
}

// One row of a list: disabled, or with a colour byte.
struct Row {
  bool disabled { false };
  std::uint8_t color { 26 };
};

// A select (or context menu) opened under a 100 × 20 trigger at (10, 10);
// rows 100 px wide, a separator after the first.
struct ListWindow {
  headless::tests::OverlayWindow w;
  std::vector<Row> rows;
  std::uint8_t size;
  std::array<std::uint8_t, 4> appearance;
  bool menu;

  ListWindow(bool is_menu, std::vector<Row> r, std::uint8_t s, std::array<std::uint8_t, 4> a, bool dark)
      : rows(std::move(r)), size(s), appearance(a), menu(is_menu) {
    w.with_app([&](App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { t.change_mode(dark); }); });
    *w.build = [this](Window&, App&) { return menu ? menu_scene() : select_scene(); };
    w.redraw();
    w.click(20, 20, menu ? loom::window::MouseButton::Right : loom::window::MouseButton::Left);
    w.frame();
  }

  template <class C>
  PopoverRoot<C> root() {
    PopoverRoot<C> root(ElementId::name("list"));
    root.style.position = loom::style::Position::Absolute;
    root.style.inset.left = loom::geometry::Length(px(10));
    root.style.inset.top = loom::geometry::Length(px(10));
    PopoverAnchor a;
    a.popover_anchor_type = menu ? PopoverAnchorType::Position : PopoverAnchorType::Component;
    a.component_corner = loom::geometry::Corner::BottomLeft;
    root.anchor = a;
    root.trigger = hp::div_trigger<C>(loom::tests::swatch(100, 20).with_id(ElementId::name("trigger")));
    return root;
  }

  loom::element::AnyElement select_scene() {
    auto r = root<hs::SelectContent>();
    r.content_builder = hp::make_content_builder<hs::SelectContent>(
        [this](Window&, App& app) -> std::optional<loom::entity::Entity<hs::SelectContent>> {
          auto list = hs::select_content::new_list_state();
          {
            auto l = list->borrow_mut();
            l->appearance = appearance;
            for (std::size_t k = 0; k < rows.size(); ++k) {
              hs::SelectItem item;
              item.disabled = rows[k].disabled;
              item.color = rows[k].color;
              item.base_style.size.width = loom::geometry::Length(px(100));
              l->entries.push_back(hs::SelectEntry::of_item(std::move(item)));
              if (k == 0) l->entries.push_back(hs::SelectEntry::separator());
            }
            select::radicle_select_content_styles(*l, size, app.global<theme::Theme>());
          }
          return hs::SelectContent::new_entity(list, hp::new_popover_content(app), app);
        });
    return std::move(r).into_element();
  }

  loom::element::AnyElement menu_scene() {
    auto r = root<hm::MenuContent>();
    r.content_builder = hp::make_content_builder<hm::MenuContent>(
        [this](Window&, App& app) -> std::optional<loom::entity::Entity<hm::MenuContent>> {
          auto list = hm::menu_content::new_list_state();
          {
            auto l = list->borrow_mut();
            l->appearance = appearance;
            for (std::size_t k = 0; k < rows.size(); ++k) {
              hm::MenuItem item;
              item.disabled = rows[k].disabled;
              item.color = rows[k].color;
              item.base_style.size.width = loom::geometry::Length(px(100));
              l->entries.push_back(hm::MenuEntry::of_item(std::move(item)));
              if (k == 0) l->entries.push_back(hm::MenuEntry::separator());
            }
            menu::radicle_menu_content_styles(*l, size, app.global<theme::Theme>());
          }
          return hm::MenuContent::new_entity(list, hp::new_popover_content(app), app);
        });
    return std::move(r).into_element();
  }

  const theme::Theme& theme() {
    return *w.with_app([](App& app) { return &app.global<theme::Theme>(); });
  }
  const loom::scene::Scene& scene() { return w.t.platform_window().last_scene(); }
  // The panel: the one box painted in the panel background.
  Bounds panel() {
    auto found = quads_of(scene(), theme::Theme::panel_background(theme().scales));
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? Bounds {} : found.front()->bounds;
  }
  void hover_row(std::size_t k, float row_height, float pad) {
    const Bounds p = panel();
    const float sep = k == 0 ? 0 : 17;  // a 1 px line with 8 px either side
    w.t.move_to(p.origin.x.value + pad + 50, p.origin.y.value + pad + sep + row_height * (static_cast<float>(k) + 0.5f));
    w.frame();
  }
};

struct SizeCase {
  std::uint8_t size;
  float radius, pad, row_height;
  float select_left, select_right, menu_side;
};
const SizeCase kSizes[] = {
  { 0, 6, 4, 24, 16, 8, 8 },
  { 1, 8, 8, 32, 24, 12, 8 },
  { 2, 8, 8, 40, 24, 12, 12 },
  { 7, 8, 8, 40, 24, 12, 12 },  // beyond the table: the largest size
};

TEST(RadicleListOverlayTest, PanelContainerAndSeparatorFollowTheSizeInBothModesAndBothLists) {
  for (const bool dark : { false, true }) {
    for (const bool is_menu : { false, true }) {
      for (const auto& c : kSizes) {
        std::array<std::uint8_t, 4> a = is_menu ? std::array<std::uint8_t, 4> { 0, 0, c.size, 2 }
                                                : std::array<std::uint8_t, 4> { 0, c.size, 1, 2 };
        ListWindow l(is_menu, { {}, {} }, c.size, a, dark);
        const std::string name = std::string(is_menu ? "menu" : "select") + " size " + std::to_string(c.size) +
                                 (dark ? " dark" : " light");
        ASSERT_EQ(l.w.overlay_count(), 1u) << name;
        const theme::Theme& t = l.theme();
        const Bounds p = l.panel();
        const auto* q = quads_of(l.scene(), theme::Theme::panel_background(t.scales)).front();
        EXPECT_FLOAT_EQ(q->corner_radii.top_left.value, c.radius) << name;
        EXPECT_FLOAT_EQ(p.size.width.value, 100 + 2 * c.pad) << name;
        EXPECT_FLOAT_EQ(p.size.height.value, 2 * c.pad + 2 * c.row_height + 17) << name;
        EXPECT_EQ(shadows_at(l.scene(), p), theme::Theme::overlay_shadows(t.scales)[4].size()) << name;
        if (dark) {
          EXPECT_EQ(theme::Theme::panel_background(t.scales), theme::gray_scale(t.scales).step(2)) << name;
        } else {
          EXPECT_EQ(theme::Theme::panel_background(t.scales), (Hsla { 0, 0, 1, 1 })) << name;
        }
        auto lines = quads_of(l.scene(), theme::gray_scale(t.scales).alpha_step(6));
        ASSERT_EQ(lines.size(), 1u) << name;
        const float left = is_menu ? c.menu_side : c.select_left;
        const float right = is_menu ? c.menu_side : c.select_right;
        const Bounds& line = lines.front()->bounds;
        EXPECT_FLOAT_EQ(line.size.height.value, 1) << name;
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
  const char* name;
  bool menu;
  std::uint8_t variant;
  bool high_contrast;
  std::uint8_t color;
  std::function<Hsla(const theme::ColorScale&)> fill;
};

TEST(RadicleListOverlayTest, AHoveredRowTakesTheHighlightOfItsVariantInBothModes) {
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
      std::array<std::uint8_t, 4> a = c.menu ? std::array<std::uint8_t, 4> { c.variant, hc, 1, 2 }
                                             : std::array<std::uint8_t, 4> { hc, 1, c.variant, 2 };
      ListWindow l(c.menu, { {}, { false, c.color } }, 1, a, dark);
      const std::string name = std::string(c.name) + (dark ? " dark" : " light");
      const theme::Theme& t = l.theme();
      const auto& accent = theme::scale_for_color(t.scales, menu::color_byte(c.color), theme::ColorRole::Muted);
      const Hsla fill = c.fill(accent);
      EXPECT_TRUE(quads_of(l.scene(), fill).empty()) << name << ": highlighted before hover";
      l.hover_row(1, 32, 8);
      auto found = quads_of(l.scene(), fill);
      ASSERT_EQ(found.size(), 1u) << name;
      const Bounds p = l.panel();
      EXPECT_EQ(found.front()->bounds.size.width.value, 100) << name;
      EXPECT_EQ(found.front()->bounds.size.height.value, 32) << name;
      EXPECT_FLOAT_EQ(found.front()->bounds.origin.y.value, p.origin.y.value + 8 + 32 + 17) << name;
      // Menus round by the theme default kind, selects by the row's own (medium).
      const float radius = t.radius(c.menu ? theme::RadiusKind::ThemeDefault : theme::RadiusKind::Medium, 0);
      EXPECT_FLOAT_EQ(found.front()->corner_radii.top_left.value, radius) << name;
    }
  }
}

TEST(RadicleListOverlayTest, ADisabledRowNeverHighlights) {
  for (const bool is_menu : { false, true }) {
    std::array<std::uint8_t, 4> a = is_menu ? std::array<std::uint8_t, 4> { 0, 0, 1, 2 } : std::array<std::uint8_t, 4> { 0, 1, 1, 2 };
    ListWindow l(is_menu, { {}, { true, 26 } }, 1, a, false);
    const std::size_t before = l.scene().quads().size();
    l.hover_row(1, 32, 8);
    EXPECT_EQ(l.scene().quads().size(), before) << (is_menu ? "menu" : "select");
  }
}

TEST(RadicleListOverlayTest, RowTextTakesGrayA8WhenDisabledAndAccentA11WithAColour) {
  const theme::Theme t;
  menu::ItemLook look;
  look.size = 0;
  auto r = menu::radicle_menu_item_style({}, look, t);
  EXPECT_FALSE(r.text.color.has_value());
  EXPECT_EQ(r.text.font_size, headless::components::kit_style::px_absolute(12));
  look.color = theme::ScaleColor::Jade;
  r = menu::radicle_menu_item_style({}, look, t);
  EXPECT_EQ(r.text.color, style_color(theme::scale_by_index(t.scales, theme::ScaleColor::Jade).alpha_step(11)));
  look.disabled = true;
  look.size = 2;
  r = menu::radicle_menu_item_style({}, look, t);
  EXPECT_EQ(r.text.color, style_color(theme::gray_scale(t.scales).alpha_step(8)));
  EXPECT_EQ(r.text.font_size, headless::components::kit_style::px_absolute(16));
}

}  // namespace
}  // namespace radicle::components
