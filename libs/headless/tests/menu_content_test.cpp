#include <gtest/gtest.h>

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
  std::vector<bool> disabled;
  std::vector<std::size_t> chosen;
  std::optional<loom::entity::Entity<MenuContent>> content;
  MenuListStateRc list;
  std::shared_ptr<std::optional<loom::geometry::Bounds<Pixels>>> placed =
      std::make_shared<std::optional<loom::geometry::Bounds<Pixels>>>();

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
            auto l = list->borrow_mut();
            for (std::size_t k = 0; k < disabled.size(); ++k) {
              MenuItem item;
              item.disabled = disabled[k];
              item.base_style.size.width = loom::geometry::Length(px(100));
              item.base_style.size.height = loom::geometry::Length(px(20));
              if (k == 0) {
                item.children = std::make_shared<const std::function<loom::element::AnyElement(const MenuItem&, Window&, App&)>>(
                    [placed = placed](const MenuItem&, Window&, App&) {
                      return BoundsProbe::over_parent([placed](const auto& b, Window&, App&) { *placed = b; }).into_element();
                    });
              }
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
  EXPECT_FLOAT_EQ((*m.placed)->origin.y.value, 65);
  m.w.key("down");
  EXPECT_EQ(m.focused_index(), 0u);
  m.w.key("down");  // over the disabled row
  EXPECT_EQ(m.focused_index(), 2u);
  m.w.key("down");
  EXPECT_EQ(m.focused_index(), 2u);
  m.w.key("up");
  EXPECT_EQ(m.focused_index(), 0u);
}

TEST(MenuContentTest, AChoiceRunsItsCommandAndClosesTheMenu) {
  MenuWindow m({false, false});
  m.open_at(50, 60);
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
  m.w.click(60, 75);
  EXPECT_TRUE(m.chosen.empty());
  EXPECT_EQ(m.w.overlay_count(), 1u);
  xlog::ScopedCapture capture;
  m.w.key("escape");
  m.w.frame();
  EXPECT_EQ(m.w.overlay_count(), 0u);
  EXPECT_TRUE(capture.contains("headless::components::menu::menu_content::menu_content_like", "cancel"));
  EXPECT_TRUE(capture.contains("headless::components::menu::menu_content::menu_content", "notify completed dismiss"));
}

TEST(MenuContentTest, ALeftPressOnAContextTargetOpensNothing) {
  MenuWindow m({false});
  m.w.click(50, 60);
  EXPECT_EQ(m.w.overlay_count(), 0u);
}

}  // namespace
}  // namespace headless::components::menu
