/*
 * Draws a kit dialog in a headless window and checks what it paints, then checks what the kit
 * contents hold and how they react to nested access. The dialog fixture does its whole setup in
 * the constructor (draw, click the trigger, run frames), so a test can look for the panel in the
 * last scene at once. The other tests need no window and build their contents directly inside an
 * App. The death tests enter an entity again while an update holds it and expect the process to
 * stop with a message that names the type.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "headless/components/button/button.h"
#include "headless/components/popover/popover_root.h"
#include "headless/tests/kit_scene.h"
#include "headless/tests/overlay_fixture.h"
#include "radicle/components/dialog/dialog_content.h"
#include "radicle/components/drawer/drawer_content.h"
#include "radicle/components/menu/menu_content.h"
#include "radicle/components/select/select_content.h"
#include "radicle/components/toaster/toast.h"

namespace radicle::components {
namespace {

using namespace std::chrono_literals;
using loom::app::App;
using loom::element::ElementId;
using loom::geometry::px;
using loom::window::Window;
namespace hc = headless::components;
namespace hp = headless::components::popover;


// A kit dialog opened from a 20 × 20 trigger of an 800 × 600 window.
struct KitDialogWindow {
  // The build callback set in the constructor captures `this`, so an instance has to stay at one
  // address for as long as the window can draw.
  headless::tests::OverlayWindow w;
  std::uint8_t size;

  // Leaves the dialog open. The content builder reads the `size` member when it runs, not when it
  // is made, so the member must be set before the click.
  explicit KitDialogWindow(std::uint8_t size_) : size(size_) {
    *w.build = [this](Window&, App&) {
      hp::PopoverRoot<dialog::DialogContent> root(ElementId::name("modal"));
      hp::PopoverAnchor a;
      a.popover_anchor_type = hp::PopoverAnchorType::Center;
      root.anchor = a;
      auto b = hc::button::Button::make(ElementId::name("trigger"));
      b.base->base_style->size.width = loom::geometry::Length(px(20));
      b.base->base_style->size.height = loom::geometry::Length(px(20));
      root.trigger = hp::button_trigger<dialog::DialogContent>(std::move(b));
      root.content_builder = hp::make_content_builder<dialog::DialogContent>(
          [this](Window&, App& app) -> std::optional<loom::entity::Entity<dialog::DialogContent>> {
            auto state = hc::SharedCell<hc::dialog::DialogState>::make();
            {
              // The inner block ends the mutable borrow before the state is handed to new_entity.
              auto d = state->borrow_mut();
              d->width = loom::geometry::DefiniteLength::pixels(300);
              // The padding test finds this body in the scene by its 200 × 100 size, so no other
              // box of the dialog may have that size.
              d->body = std::make_shared<const std::function<loom::element::AnyElement(Window&, App&)>>(
                  [](Window&, App&) { return loom::tests::swatch(200, 100).into_element(); });
            }
            return dialog::DialogContent::new_entity(state, hp::new_popover_content(app), size, app);
          });
      return std::move(root).into_element();
    };
    w.redraw();
    // (10, 10) is the middle of the 20 × 20 trigger. The redraw comes first so that the trigger is
    // laid out when the click arrives.
    w.click(10, 10);
    // Twenty steps of 16 ms give the opening 320 ms to settle before anything is measured.
    for (int i = 0; i < 20; ++i) w.advance(16ms);
  }
  const theme::Theme& theme() { return *w.with_app([](App& app) { return &app.global<theme::Theme>(); }); }
  // The one box painted in the panel background.
  const loom::scene::Quad* panel() {
    // The fill is read from the current Theme at each call, so the lookup still finds the panel
    // after a mode switch.
    const auto fill = theme::Theme::panel_background(theme().scales);
    const loom::scene::Quad* found = nullptr;
    for (const auto& q : w.t.platform_window().last_scene().quads()) {
      // Quads with a top border are passed over. If several match, the last one painted wins; with
      // no match the result is null.
      if (q.fill.color == fill && q.border_widths.top.value == 0) found = &q;
    }
    return found;
  }
};

// The padding is measured as the distance between the panel's origin and the body's: size 0 must
// give 12 px on both axes, size 3 must give 32 px.
TEST(RadicleKitContentTest, AKitDialogDressesItsHeadlessContentAtEveryRender) {
  const struct {
    std::uint8_t size;
    float pad, radius;
  } cases[] = { { 0, 12, 8 }, { 3, 32, 12 } };
  for (const auto& c : cases) {
    KitDialogWindow k(c.size);
    const auto* lit = k.panel();
    ASSERT_NE(lit, nullptr) << int(c.size);
    // The quad is copied because the redraw below replaces the scene, and a pointer into the old
    // one could dangle.
    const loom::scene::Quad copy = *lit;
    const auto* light = &copy;
    const loom::scene::Quad* body = nullptr;
    for (const auto& q : k.w.t.platform_window().last_scene().quads()) {
      if (q.bounds.size.width.value == 200 && q.bounds.size.height.value == 100) body = &q;
    }
    ASSERT_NE(body, nullptr) << int(c.size);
    EXPECT_FLOAT_EQ(body->bounds.origin.x.value - light->bounds.origin.x.value, c.pad) << int(c.size);
    EXPECT_FLOAT_EQ(body->bounds.origin.y.value - light->bounds.origin.y.value, c.pad) << int(c.size);
    EXPECT_FLOAT_EQ(light->corner_radii.top_left.value, c.radius) << int(c.size);
    // A mode switch between two frames: the same entities, the dark panel.
    k.w.with_app([](App& app) { app.update_global<theme::Theme>([](theme::Theme& t, App&) { t.change_mode(true); }); });
    // The new mode shows only in a scene painted after the switch, so the window is drawn again
    // before the second lookup.
    k.w.redraw();
    const auto* dark = k.panel();
    ASSERT_NE(dark, nullptr) << int(c.size);
    EXPECT_EQ(dark->fill.color, theme::Theme::panel_background(k.theme().scales)) << int(c.size);
    // Only the colour may change with the mode: position and size must equal those of the copied
    // light panel.
    EXPECT_EQ(dark->bounds, light->bounds) << int(c.size);
  }
}

// The contents are built without being drawn, so this covers only what the constructor stores.
TEST(RadicleKitContentTest, KitContentsKeepTheirSizeAndHeadlessContent) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    auto dialog = dialog::DialogContent::new_entity(hc::SharedCell<hc::dialog::DialogState>::make(),
                                                    hp::new_popover_content(app), 2, app);
    const auto& d = dialog.read(app);
    EXPECT_EQ(d.size, 2);
    // Compares addresses, not values: the kit content must hand out the very popover state its
    // headless content holds, or the two would drift apart.
    EXPECT_EQ(d.popover_content_state().get(), d.content.read(app).popover.get());
    auto menu = menu::MenuContent::new_entity(hc::menu::menu_content::new_list_state(), hp::new_popover_content(app), 1, app);
    EXPECT_EQ(menu.read(app).size, 1);
  });
}

// Reads `entity` while it is being updated.
template <class T>
void read_while_updating(const loom::entity::Entity<T>& entity, App& app) {
  // The outer update holds the entity while the callback runs, so the read inside it meets an
  // entity already in use.
  entity.update(app, [&](T&, loom::app::Context<T>&) { (void)entity.read(app); });
}

// A new app whose kit content from `make(app)` is read while updated.
template <class Make>
void read_new_content_while_updating(Make make) {
  // The app context is made here, inside the death statement, so the child process that is meant
  // to stop builds its own.
  loom_testing::TestAppContext cx;
  cx.update([&](App& app) { read_while_updating(make(app), app); });
}

// EXPECT_DEATH runs the statement in a child process and matches its error output, so one stop
// does not end the run and all four content types are covered.
TEST(RadicleKitContentDeathTest, ReadingAKitContentWhileItIsUpdatedStops) {
  EXPECT_DEATH(read_new_content_while_updating([](App& app) {
                 return dialog::DialogContent::new_entity(hc::SharedCell<hc::dialog::DialogState>::make(),
                                                          hp::new_popover_content(app), 0, app);
               }),
               "cannot read radicle::components::dialog::DialogContent while it is already being updated");
  EXPECT_DEATH(read_new_content_while_updating([](App& app) {
                 return drawer::DrawerContent::new_entity(hc::SharedCell<hc::drawer::DrawerState>::make(),
                                                          hp::new_popover_content(app), 0, app);
               }),
               "cannot read radicle::components::drawer::DrawerContent while it is already being updated");
  EXPECT_DEATH(read_new_content_while_updating([](App& app) {
                 return menu::MenuContent::new_entity(hc::menu::menu_content::new_list_state(),
                                                      hp::new_popover_content(app), 0, app);
               }),
               "cannot read radicle::components::menu::MenuContent while it is already being updated");
  EXPECT_DEATH(read_new_content_while_updating([](App& app) {
                 return select::SelectContent::new_entity(hc::select::select_content::new_list_state(),
                                                          hp::new_popover_content(app), 0, app);
               }),
               "cannot read radicle::components::select::SelectContent while it is already being updated");
}

// Covers the second way to enter an entity twice: an update inside an update, which asks for a
// lease and not for a read.
TEST(RadicleKitContentDeathTest, LeasingAKitToastTwiceStops) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](App& app) {
          auto state = hc::SharedCell<hc::toaster::ToastState>::make();
          state->borrow_mut()->event_target.set(
              app.new_entity<hc::toaster::ToastElementRenderer>([](auto&) { return hc::toaster::ToastElementRenderer {}; }));
          auto toast = toaster::Toast::new_entity(state, app);
          // The inner `cx` is the toast's own context and hides the test context of the same name;
          // its app() is what the nested update runs on.
          toast.update(app, [&](toaster::Toast&, loom::app::Context<toaster::Toast>& cx) {
            toast.update(cx.app(), [](toaster::Toast&, loom::app::Context<toaster::Toast>&) {});
          });
        });
      },
      "cannot lease radicle::components::toaster::Toast while it is already being updated");
}

}  // namespace
}  // namespace radicle::components
