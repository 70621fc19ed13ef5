/*
 * Opens the kit's select list through a popover trigger and checks its panel, its shared state and
 * its rules for nested access. KitSelectWindow builds the trigger and the content, clicks to open,
 * and counts how often the content builder runs, which shows whether a redraw made a new entity.
 * Other tests create the content entity directly and check that its inner list works on the same
 * state objects, or that using it during its own update stops the program. The last test runs the
 * list's styling function alone on a bare state.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless/tests/list_overlay_window.h"
#include "shadow-ui/components/select/select_content.h"

namespace shadow_ui::components::select {
namespace {

using list_overlay::quads_of;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;
using theme::Theme;
namespace hp = headless::components::popover;
namespace hs = headless::components::select;

// The kit's select list opened under a 100 × 20 trigger at (10, 10), two rows.
struct KitSelectWindow {
  headless::tests::OverlayWindow w;
  // Counts the runs of the content builder, not the frames drawn.
  std::size_t created { 0 };

  // The build closures hold this object's address, so a KitSelectWindow must stay where it was
  // constructed while its window can still draw.
  KitSelectWindow() {
    w.with_app([](App& app) { app.set_global(Theme::create(1, std::nullopt, std::nullopt)); });
    *w.build = [this](Window&, App&) {
      hp::PopoverRoot<SelectContent> root(ElementId::name("list"));
      root.style.position = loom::style::Position::Absolute;
      root.style.inset.left = loom::geometry::Length(loom::geometry::px(10));
      root.style.inset.top = loom::geometry::Length(loom::geometry::px(10));
      hp::PopoverAnchor a;
      a.popover_anchor_type = hp::PopoverAnchorType::Component;
      a.component_corner = loom::geometry::Corner::BottomLeft;
      root.anchor = a;
      root.trigger = hp::div_trigger<SelectContent>(loom::tests::swatch(100, 20).with_id(ElementId::name("trigger")));
      root.content_builder = hp::make_content_builder<SelectContent>(
          [this](Window&, App& app) -> std::optional<loom::entity::Entity<SelectContent>> {
            ++created;
            auto content = SelectContent::new_entity(app);
            content.update(app, [](SelectContent& c, auto&) {
              // The mutable borrow lasts until this closure ends, so it is released before the
              // content is handed to the popover.
              auto l = c.list->borrow_mut();
              for (int k = 0; k < 2; ++k) {
                hs::SelectItem item;
                item.base_style.size.width = loom::geometry::Length(loom::geometry::px(100));
                push_item(*l, std::move(item));
              }
            });
            return content;
          });
      return std::move(root).into_element();
    };
    // The trigger has to be drawn before it can be clicked. It covers x from 10 to 110 and y from
    // 10 to 30, so (20, 20) hits it, and the last frame paints the opened list.
    w.redraw();
    w.click(20, 20);
    w.frame();
  }
  // Looks the global up on each call, so expected values follow the mode that was set last.
  const Theme& theme() {
    return *w.with_app([](App& app) { return &app.global<Theme>(); });
  }
  const loom::scene::Scene& scene() { return w.t.platform_window().last_scene(); }
};

TEST(ShadowUISelectContentEntity, OpensAsTheKitsPanelAndFollowsAModeChangeWithoutANewEntity) {
  KitSelectWindow k;
  ASSERT_EQ(k.w.overlay_count(), 1u);
  for (const bool dark : {false, true}) {
    if (dark) {
      // The light pass comes first and the change is made while the list is open, so the dark pass
      // checks the same open panel and not a newly opened one.
      k.w.with_app([](App& app) { app.update_global<Theme>([](Theme& t, App&) { t.change_mode(true); }); });
      k.w.redraw();
    }
    const std::string name = dark ? "dark" : "light";
    const Theme& t = k.theme();
    // The panel is found by its fill, step 2 of the muted scale of the current mode; a panel still
    // painted in the old mode's colour would not be found.
    const auto panels = quads_of(k.scene(), t.polychromy().muted_scale.step(2));
    ASSERT_EQ(panels.size(), 1u) << name;
    // Size 1 (the list's default byte): medium × radius step 5.
    EXPECT_FLOAT_EQ(panels.front()->corner_radii.top_left.value,
                    Theme::radius_factor(t.radius_kind, 1, theme::RadiusKind::Medium) * t.radius_steps[4])
        << name;
    EXPECT_EQ(list_overlay::shadows_at(k.scene(), panels.front()->bounds), Theme::shadows_from_scale(t.polychromy())[4].size())
        << name;
  }
  // The builder ran once for the opening click, and the mode change and redraw did not run it
  // again.
  EXPECT_EQ(k.created, 1u);
}

TEST(ShadowUISelectContentEntity, MakesItsOwnListPopoverStateAndHeadlessListOverThem) {
  loom::tests::ViewWindow t;
  t.cx.update([](App& app) {
    auto content = SelectContent::new_entity(app);
    const auto& c = app.read_entity(content);
    const auto& inner = app.read_entity(c.inner);
    // Compares addresses, not contents: the inner list must hold the very same state, so a change
    // made through one is seen through the other.
    EXPECT_EQ(inner.list.get(), c.list.get());
    EXPECT_EQ(inner.popover.get(), c.popover.get());
    EXPECT_EQ(c.popover_content_state().get(), c.popover.get());
  });
}

using ShadowUISelectContentEntityDeathTest = ::testing::Test;

TEST_F(ShadowUISelectContentEntityDeathTest, LeasingOrReadingItWhileItIsUpdatedStops) {
  EXPECT_DEATH(
      {
        loom::tests::ViewWindow t;
        t.cx.update([](App& app) {
          auto content = SelectContent::new_entity(app);
          // The inner update asks for the entity while the outer one still has it, which must stop
          // the program even though both closures do nothing.
          content.update(app, [&](SelectContent&, auto&) { content.update(app, [](SelectContent&, auto&) {}); });
        });
      },
      "cannot (lease|update) .*SelectContent while it is already being updated");
  EXPECT_DEATH(
      {
        loom::tests::ViewWindow t;
        t.cx.update([](App& app) {
          auto content = SelectContent::new_entity(app);
          // Reading is refused during an update just as a second update is, but with its own
          // message.
          content.update(app, [&](SelectContent&, auto&) { (void)app.read_entity(content); });
        });
      },
      "cannot read .*SelectContent while it is already being updated");
}

}  // namespace
}  // namespace shadow_ui::components::select

namespace shadow_ui::components::select {
namespace {

TEST(ShadowUISelectContentStyles, ARowOfTheListsColourFollowsTheListOnEveryRender) {
  const theme::Theme t = theme::Theme::create(1, std::nullopt, std::nullopt);
  headless::components::select::SelectListState list;
  list.entries.push_back(headless::components::select::SelectEntry::of_item({}));
  list.color = 3;
  // Styled twice on the same state, with the list's colour set to 3 and then 7. The entry's colour
  // must read 26 both times, so the second run starts from the same value as the first.
  shadow_ui_select_content_styles(list, t);
  EXPECT_EQ(list.entries[0].item->color, 26);
  list.color = 7;
  shadow_ui_select_content_styles(list, t);
  EXPECT_EQ(list.entries[0].item->color, 26);
}

}  // namespace
}  // namespace shadow_ui::components::select
