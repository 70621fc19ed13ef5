/*
 * Opens one list popover in a test window and finds the boxes it paints. Constructing a ListWindow
 * does the whole setup: it settles the theme, installs a scene builder, draws, clicks the trigger
 * and runs a frame. The popover's content builder fills a new list state from the rows and then
 * passes it to the dress callback. The lookups read the last painted scene, matching quads by fill
 * colour and shadows by bounds. The scene builder captures this, so a ListWindow must stay where
 * it was constructed.
 */
#pragma once
// A select (or context menu) opened under a 100 × 20 trigger at (10, 10) of
// an overlay window, its list state dressed by a kit before it opens, and
// the lookups the kits' list tests read the painted scene with.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "headless/components/menu/menu_content.h"
#include "headless/components/popover/popover_root.h"
#include "headless/components/select/select_content.h"
#include "headless/tests/overlay_fixture.h"

namespace list_overlay {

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

using DressSelect = std::function<void(hs::SelectListState&, const theme::Theme&)>;
using DressMenu = std::function<void(hm::MenuListState&, const theme::Theme&)>;

using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;

// The quads of a colour, in paint order; bordered ones only when asked.
inline std::vector<const loom::scene::Quad*> quads_of(const loom::scene::Scene& scene, Hsla c, bool bordered = false) {
  // The pointers are addresses of the scene's quads, so use them before the scene is painted anew.
  std::vector<const loom::scene::Quad*> out;
  for (const auto& q : scene.quads()) {
    // The colour must match exactly, and the top border alone decides whether a quad counts as
    // bordered.
    if (q.fill.color == c && (bordered || q.border_widths.top.value == 0)) out.push_back(&q);
  }
  return out;
}
// Counts shadows whose element bounds equal b exactly; a box with two shadow layers counts twice.
inline std::size_t shadows_at(const loom::scene::Scene& scene, const Bounds& b) {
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
  std::array<std::uint8_t, 4> appearance;
  // Picks the content type, the anchor type and the mouse button together; these must agree for
  // the list to open.
  bool menu;
  DressSelect dress_select;
  DressMenu dress_menu;
  // Sets its own background when set (the "Shadow UI" panel is not the Theme's panel colour).
  std::optional<Hsla> panel_fill;

  ListWindow(bool is_menu, std::vector<Row> r, std::array<std::uint8_t, 4> a, bool dark, DressSelect ds, DressMenu dm,
             std::function<std::optional<Hsla>(const theme::Theme&)> fill = {}, std::optional<theme::Theme> base = {})
      : rows(std::move(r)), appearance(a), menu(is_menu), dress_select(std::move(ds)), dress_menu(std::move(dm)) {
    // A given base theme replaces the global one, so it has to go in before the mode is changed,
    // or it would undo that change.
    if (base) w.with_app([&](App& app) { app.set_global(std::move(*base)); });
    w.with_app([&](App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { t.change_mode(dark); }); });
    *w.build = [this](Window&, App&) { return menu ? menu_scene() : select_scene(); };
    if (fill) panel_fill = fill(theme());
    w.redraw();
    // (20, 20) lies inside the trigger, which covers (10, 10) to (110, 30).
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
    // A menu is placed by the pointer position, a select by the bottom left corner of its trigger.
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
            // The mutable borrow ends with this inner block, before the list is handed to
            // new_entity.
            auto l = list->borrow_mut();
            l->appearance = appearance;
            for (std::size_t k = 0; k < rows.size(); ++k) {
              hs::SelectItem item;
              item.disabled = rows[k].disabled;
              item.color = rows[k].color;
              item.base_style.size.width = loom::geometry::Length(px(100));
              l->entries.push_back(hs::SelectEntry::of_item(std::move(item)));
              // Three rows give four entries: row 0, the separator, row 1, row 2. Entry indices
              // past the first row are therefore one higher than row indices.
              if (k == 0) l->entries.push_back(hs::SelectEntry::separator());
            }
            // Dressing comes last so that the callback sees the finished entries. An empty
            // callback would throw here; the one for the other kind of list is not called and may
            // be empty.
            dress_select(*l, app.global<theme::Theme>());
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
            // As for a select, the callback runs on the filled list while it is still borrowed.
            dress_menu(*l, app.global<theme::Theme>());
          }
          return hm::MenuContent::new_entity(list, hp::new_popover_content(app), app);
        });
    return std::move(r).into_element();
  }

  // Returns the app's own theme by reference, through a pointer passed out of with_app.
  const theme::Theme& theme() {
    return *w.with_app([](App& app) { return &app.global<theme::Theme>(); });
  }
  const loom::scene::Scene& scene() { return w.t.platform_window().last_scene(); }
  // The panel: the one box painted in the panel background.
  Bounds panel() { return panel_quad() ? panel_quad()->bounds : Bounds {}; }
  // Bordered quads are included because the panel may have a border. A count other than one fails
  // the test without stopping it: with none the result is null and panel() gives empty bounds,
  // with several it is the first painted.
  const loom::scene::Quad* panel_quad() {
    auto found = quads_of(scene(), panel_fill.value_or(theme::Theme::panel_background(theme().scales)), true);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nullptr : found.front();
  }
  // Moves the pointer to the middle of row k, counted from 0. With a row height of 20 and a pad of
  // 4, row 1 lies 41 to 61 px below the panel's top, and the pointer goes to 4 + 17 + 30 = 51.
  void hover_row(std::size_t k, float row_height, float pad) {
    const Bounds p = panel();
    const float sep = k == 0 ? 0 : 17;  // a 1 px line with 8 px either side
    w.t.move_to(p.origin.x.value + pad + 50, p.origin.y.value + pad + sep + row_height * (static_cast<float>(k) + 0.5f));
    w.frame();
  }
};

}  // namespace list_overlay
