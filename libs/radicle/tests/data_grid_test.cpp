#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless/components/data_grid/data_grid.h"
#include "headless/tests/kit_scene.h"
#include "headless/xinit.h"
#include "loom/tests/view_fixture.h"
#include "radicle/components/data_grid/data_grid.h"

namespace radicle::components::data_grid {
namespace {

using kit_scene::style_color;
using loom::app::App;
using loom::components::Div;
using loom::window::Window;
namespace hg = headless::components::data_grid;

hg::Column column(const char* id, float width) {
  hg::Column c;
  c.id = xstd::SharedString::from_static(id);
  c.name = c.id;
  c.default_width = width;
  return c;
}

// A 400 × 300 grid of two columns and three rows in the Radicle look.
std::function<loom::element::AnyElement(Window&, App&)> grid(std::uint8_t tone) {
  return [tone](Window&, App& app) {
    hg::DataGrid g(loom::element::ElementId::name("prompts"));
    radicle_data_grid_styles(g.settings(), tone, theme::ColorRole::Muted, app.global<theme::Theme>());
    g.settings().render_head_cell = [](Div cell, const hg::ColumnRenderer&, App&, Window&) {
      cell.children.push_back(loom::tests::swatch(10, 10).into_element());
      return cell;
    };
    (void)std::move(g)
        .columns([](App&) { return std::vector<hg::Column> { column("name", 100), column("text", 200) }; })
        .row_count([](App&) { return std::size_t { 3 }; })
        .render_cell([](Div cell, std::size_t, const hg::ColumnRenderer&, Window&, App&) -> std::optional<Div> {
          cell.children.push_back(loom::tests::swatch(10, 10).into_element());
          return cell;
        })
        .size(2);
    auto parent = loom::components::div().style([](loom::style::StyleRefinement& s) {
      s.size.width = loom::geometry::Length(kit_scene::px(400));
      s.size.height = loom::geometry::Length(kit_scene::px(300));
    });
    parent.children.push_back(std::move(g).into_element());
    return std::move(parent).into_element();
  };
}

TEST(RadicleDataGrid, LinesTakeTheToneStepOfTheRoleScale) {
  for (const bool dark : { false, true }) {
    for (const std::uint8_t tone : { 0, 1, 7 }) {
      const std::string name = std::string(dark ? "dark" : "light") + " tone " + std::to_string(tone);
      theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
      t.change_mode(dark);
      const auto& muted = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Muted);
      const auto line = style_color(muted.alpha_step(tone == 0 ? 5 : 7));
      const auto head = style_color(theme::gray_scale(t.scales).step(2));
      loom::tests::ViewWindow view;
      view.cx.update([&](App& app) {
        headless::init(app);
        app.set_global(std::move(t));
      });
      *view.root = grid(tone);
      for (int i = 0; i < 3; ++i) {
        view.update([](Window& win, App&) { win.request_redraw(); });
        view.frame();
        view.cx.run_until_parked();
      }
      struct {
        loom::tests::ViewWindow& v;
        const loom::scene::Scene& scene() { return v.platform_window().last_scene(); }
      } w { view };
      const loom::scene::Quad* frame = nullptr;
      const loom::scene::Quad* head_row = nullptr;
      std::size_t ruled_cells = 0;
      for (const auto& q : w.scene().quads()) {
        const auto& b = q.border_widths;
        if (b.top.value == 1 && b.right.value == 1 && b.bottom.value == 1 && b.left.value == 1) frame = &q;
        if (b.top.value == 0 && b.right.value == 0 && b.bottom.value == 0 && b.left.value == 0 && q.fill.color == head) {
          head_row = &q;
        }
        if (b.right.value == 1 && b.left.value == 0 && b.top.value == 0 && b.bottom.value == 0) {
          EXPECT_EQ(q.border_color, line) << name;
          ++ruled_cells;
        }
      }
      ASSERT_NE(frame, nullptr) << name;
      EXPECT_EQ(frame->border_color, line) << name;
      EXPECT_FLOAT_EQ(frame->corner_radii.top_left.value, 8) << name;
      ASSERT_NE(head_row, nullptr) << name;
      // Two head cells and two cells in each of three rows.
      EXPECT_EQ(ruled_cells, 8u) << name;
      // The head row and each row: a 1 px line along the bottom, inset.
      std::size_t lines = 0;
      bool head_line = false;
      for (const auto& s : w.scene().shadows()) {
        if (s.color != line) continue;
        EXPECT_EQ(s.inset, 1u) << name;
        EXPECT_FLOAT_EQ(s.bounds.origin.y.value, s.element_bounds.origin.y.value - 1) << name;
        head_line = head_line || s.element_bounds == head_row->bounds;
        ++lines;
      }
      EXPECT_TRUE(head_line) << name;
      EXPECT_EQ(lines, 4u) << name;
    }
  }
}

}  // namespace
}  // namespace radicle::components::data_grid
