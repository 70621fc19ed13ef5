/*
 * Drives a context menu through real clicks, pointer moves and keys, and checks its placement,
 * highlight, choices and closing. MenuWindow's content builder makes a new list state when the
 * menu is built and records the rows built, the place of the list and the rows chosen. A test
 * opens the menu with open_at, sends input through the overlay window and then reads those
 * records. Row callbacks capture the MenuWindow, so it must stay in place while its menu is in
 * use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/bounds_probe.h"
#include "headless/components/menu/menu_content.h"
#include "headless/components/popover/popover_root.h"
#include "overlay_fixture.h"
#include "xlog/xlog.h"

namespace headless::components::menu {
namespace {

using loom::app::App;
using loom::element::ElementId;
using loom::geometry::Pixels;
using loom::geometry::px;
using loom::window::MouseButton;
using loom::window::Window;
using popover::PopoverAnchor;
using popover::PopoverAnchorType;
using popover::PopoverRoot;
using tests::OverlayWindow;

// A context menu on a 200 × 200 target at the origin; rows 100 × 20.
struct MenuWindow {
  OverlayWindow w;
  // One entry per row; its length sets how many rows the menu has.
  std::vector<bool> disabled;
  // Row indices in the order their click handlers ran, kept across openings of the menu.
  std::vector<std::size_t> chosen;
  std::optional<loom::entity::Entity<MenuContent>> content;
  // Set by the content builder, so it refers to the list of the latest opening and must not be
  // read before the first one.
  MenuListStateRc list;
  // Bounds of the parent of row 0's content, written when the probe there runs; empty until then.
  std::shared_ptr<std::optional<loom::geometry::Bounds<Pixels>>> placed =
      std::make_shared<std::optional<loom::geometry::Bounds<Pixels>>>();
  // The rows built, by index, in the order they were built.
  std::shared_ptr<std::vector<std::size_t>> built = std::make_shared<std::vector<std::size_t>>();

  explicit MenuWindow(std::vector<bool> d) : disabled(std::move(d)) {
    *w.build = [this](Window&, App&) { return scene(); };
    w.redraw();
  }

  loom::element::AnyElement scene() {
    PopoverRoot<MenuContent> root(ElementId::name("context"));
    PopoverAnchor a;
    a.popover_anchor_type = PopoverAnchorType::Position;
    root.anchor = a;
    root.trigger = popover::div_trigger<MenuContent>(loom::tests::swatch(200, 200).with_id(ElementId::name("target")));
    root.content_builder = popover::make_content_builder<MenuContent>(
        [this](Window&, App& app) -> std::optional<loom::entity::Entity<MenuContent>> {
          list = menu_content::new_list_state();
          {
            // The borrow is released at the end of this block, before MenuContent receives the
            // list.
            auto l = list->borrow_mut();
            for (std::size_t k = 0; k < disabled.size(); ++k) {
              MenuItem item;
              item.disabled = disabled[k];
              item.base_style.size.width = loom::geometry::Length(px(100));
              item.base_style.size.height = loom::geometry::Length(px(20));
              // The row closure copies the two shared pointers instead of capturing this, so the
              // records live as long as a row can write to them.
              item.children = std::make_shared<const std::function<loom::element::AnyElement(const MenuItem&, Window&, App&)>>(
                  [placed = placed, built = built](const MenuItem& row, Window&, App&) {
                    built->push_back(row.index);
                    // Row 0 alone carries the probe; in the other rows it would overwrite the
                    // bounds with their own.
                    if (row.index != 0) return loom::components::div().into_element();
                    return BoundsProbe::over_parent([placed](const auto& b, Window&, App&) { *placed = b; }).into_element();
                  });
              item.on_click = std::make_shared<const std::function<void(const loom::components::ClickEvent&, Window&, App&)>>(
                  [this, k](const loom::components::ClickEvent&, Window&, App&) { chosen.push_back(k); });
              l->entries.push_back(MenuEntry::of_item(std::move(item)));
            }
          }
          content = MenuContent::new_entity(list, popover::new_popover_content(app), app);
          return content;
        });
    return std::move(root).into_element();
  }
  // The right click opens the menu, and the frame after it lets the menu be built and placed
  // before a test looks.
  void open_at(float x, float y) {
    w.click(x, y, MouseButton::Right);
    w.frame();
  }
  std::optional<std::size_t> focused_index() { return list->get().focused_index; }
};

TEST(MenuContentTest, AContextMenuOpensBelowThePointerAndTheKeysMoveItsHighlight) {
  MenuWindow m({false, true, false});
  m.open_at(50, 60);
  ASSERT_EQ(m.w.overlay_count(), 1u);
  ASSERT_TRUE(m.placed->has_value());
  EXPECT_FLOAT_EQ((*m.placed)->origin.x.value, 50);
  // The list starts 5 px below the pointer: 60 + 5 = 65. The other tests compute their row
  // positions from this 65.
  EXPECT_FLOAT_EQ((*m.placed)->origin.y.value, 65);
  m.w.key("down");
  EXPECT_EQ(m.focused_index(), 0u);
  m.w.key("down");  // over the disabled row
  EXPECT_EQ(m.focused_index(), 2u);
  m.w.key("down");
  // The highlight stops at the last row and does not wrap to the first.
  EXPECT_EQ(m.focused_index(), 2u);
  m.w.key("up");
  EXPECT_EQ(m.focused_index(), 0u);
}

TEST(MenuContentTest, AChoiceRunsItsCommandAndClosesTheMenu) {
  MenuWindow m({false, false});
  m.open_at(50, 60);
  // Row 0 covers y 65 to 85 and row 1 covers 85 to 105, so 65 + 30 is the middle of row 1. Moving
  // there is enough to highlight it.
  m.w.t.move_to(60, 65 + 30);
  EXPECT_EQ(m.focused_index(), 1u);
  m.w.click(60, 65 + 30);
  m.w.frame();
  EXPECT_EQ(m.chosen, std::vector<std::size_t> {1});
  EXPECT_EQ(m.w.overlay_count(), 0u);
}

TEST(MenuContentTest, AMenuOfDisabledRowsHighlightsNothingAndIgnoresClicks) {
  MenuWindow m({true, true});
  m.open_at(50, 60);
  m.w.key("down");
  EXPECT_EQ(m.focused_index(), std::nullopt);
  // y 75 is the middle of row 0. A click on a disabled row neither runs its command nor closes the
  // menu.
  m.w.click(60, 75);
  EXPECT_TRUE(m.chosen.empty());
  EXPECT_EQ(m.w.overlay_count(), 1u);
  // Capturing starts just before the key, so the messages checked below come from the dismissal
  // and not from the opening.
  xlog::ScopedCapture capture;
  m.w.key("escape");
  m.w.frame();
  EXPECT_EQ(m.w.overlay_count(), 0u);
  EXPECT_TRUE(capture.contains("headless::components::menu::menu_content::menu_content_like", "cancel"));
  EXPECT_TRUE(capture.contains("headless::components::menu::menu_content::menu_content", "notify completed dismiss"));
}

// The press lands on the target, but a menu anchored by position opens on the right button.
TEST(MenuContentTest, ALeftPressOnAContextTargetOpensNothing) {
  MenuWindow m({false});
  m.w.click(50, 60);
  EXPECT_EQ(m.w.overlay_count(), 0u);
}

TEST(MenuContentTest, ALongMenuBuildsOnlyTheRowsInViewAndKeepsTheHighlightInView) {
  MenuWindow m(std::vector<bool>(5000, false));
  m.open_at(50, 60);
  ASSERT_EQ(m.w.overlay_count(), 1u);
  // Takes the recorded rows and clears the record, so each call returns the rows built since the
  // last one. A row built twice appears twice.
  auto rows_built = [&] {
    std::vector<std::size_t> rows = *m.built;
    m.built->clear();
    return rows;
  };
  const auto first = rows_built();
  ASSERT_FALSE(first.empty());
  // Of 5000 rows, 20 px each, just those near the top may be built on opening.
  EXPECT_LT(*std::max_element(first.begin(), first.end()), 100u);
  // The rows are where a full list puts them: a click on the second runs it.
  m.w.click(60, 65 + 30);
  m.w.frame();
  EXPECT_EQ(m.chosen, std::vector<std::size_t> {1});

  // Reopening makes a new list state, so no row is highlighted, whatever was chosen before.
  m.open_at(50, 60);
  (void)rows_built();
  m.w.key("up");  // from nothing: the last row, scrolled into view
  m.w.frame();
  EXPECT_EQ(m.focused_index(), 4999u);
  const auto at_end = rows_built();
  ASSERT_FALSE(at_end.empty());
  EXPECT_NE(std::find(at_end.begin(), at_end.end(), 4999u), at_end.end());
  EXPECT_LT(at_end.size(), 300u);
  // Row 0 is built once more to measure the rows' height.
  EXPECT_TRUE(std::all_of(at_end.begin(), at_end.end(), [](std::size_t k) { return k == 0 || k > 4800; }));
  // Enter runs the highlighted row, which also shows that a row scrolled into view keeps its own
  // index.
  m.w.key("enter");
  m.w.frame();
  // The 1 is left from the click in the first opening.
  EXPECT_EQ(m.chosen, (std::vector<std::size_t> {1, 4999}));
}

}  // namespace
}  // namespace headless::components::menu
