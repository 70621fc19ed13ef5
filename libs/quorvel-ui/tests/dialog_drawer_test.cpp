// The application's dialogs and drawers: the "Radicle" dialog panel in
// both kits kept 16 px off the window's edges (the delete dialogs 400 px
// wide), Cancel and escape closing with the focus given back, Tab kept
// inside an open dialog; drawers
// 27.5 rem across at most 80 % of the window, entering 2 rem from their
// edge, their look following a kit switch without entering again.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/kit_style.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "ui_window.h"

namespace quorvel_ui::tests {
namespace {

using namespace std::chrono_literals;
namespace pop = components::popover;
using components::button::Button;
using components::dialog::DialogContent;
using components::drawer::DrawerContent;

// A probe: it takes the full width of its parent, so its named bounds tell a test how wide the
// inside of a panel is.
loom::element::AnyElement full_width_box(const char* name, float height) {
  auto d = loom::components::div().style([=](loom::style::StyleRefinement& s) {
    s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    s.size.height = loom::geometry::Length(loom::geometry::px(height));
  });
  d.interactivity.bounds_name = name;
  return std::move(d).into_element();
}

// A "Delete" button opening a delete dialog (or, with `empty`, a dialog
// without a body); a field to hold the focus before.
struct DialogWindow {
  UiWindow w;
  int confirmed { 0 };
  std::optional<loom::entity::Entity<DialogContent>> dialog;

  // The build closure and the builders inside it capture `this`, so a DialogWindow has to stay
  // where it was constructed while its window is in use.
  DialogWindow(float width, bool empty = false, std::uint8_t variant = 0) : w(variant, width, 600) {
    w.set_build([this, empty](Window&, App&) {
      auto root = pop::popover_root_new_dialog<DialogContent>();
      auto b = Button::make();
      b.inner().bounds_name = "open";
      root.trigger = pop::button_root_trigger<DialogContent>(std::move(b).child_str("Delete"));
      root.content_builder = pop::make_content_builder<DialogContent>([this, empty](Window&, App& app) {
        // Runs when the content is built, so `dialog` is empty until the first opening and then
        // holds the latest content entity.
        dialog = DialogContent::new_entity(app);
        if (!empty) {
          dialog->update(app, [&](DialogContent& d, auto&) {
            d.set_width(loom::geometry::DefiniteLength::pixels(components::dialog::kDeleteDialogWidth));
            // Taken here and captured by value, because `d` is only a reference for the length of
            // this update while the body builder runs later.
            auto target = d.dismiss_target();
            d.set_body([this, target](Window&, App& app) {
              return loom::components::div()
                  .child(full_width_box("body", 10))
                  .child(components::dialog::delete_dialog_body(xstd::SharedString("Delete message"),
                                                                xstd::SharedString("Are you sure you want to delete the message?"),
                                                                [this](Window&, App&) { ++confirmed; }, target, app))
                  .into_element();
            });
          });
        }
        return dialog;
      });
      // The field stands beside the trigger, outside the dialog, so it can hold the focus before
      // opening and show whether the focus comes back.
      auto field = components::text_field::TextField::make();
      field.inner().bounds_name = "field";
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) { s.display = loom::style::Display::Flex; })
          .child(std::move(root).into_element())
          .child(loom::components::div()
                     .style([](loom::style::StyleRefinement& s) { s.size.width = loom::geometry::Length(loom::geometry::px(150)); })
                     .child(std::move(field).into_element())
                     .into_element())
          .into_element();
    });
  }
  // Clicks the middle of the field as last laid out; the name must be on screen, since the bounds
  // are dereferenced unchecked.
  void focus_field() {
    auto [x, y] = middle(*w.named("field"));
    w.click(x, y);
  }
  // Clicks the trigger, then runs 12 frames of 16 ms, 192 ms in all, so that the entrance is over
  // before a test reads bounds or colours.
  void open() {
    auto [x, y] = middle(*w.named("open"));
    w.click(x, y);
    for (int i = 0; i < 12; ++i) w.advance(16ms);
  }
  // Runs frames until no overlay is left, at most 14 of 16 ms (224 ms). It returns either way, so
  // callers check overlay_count themselves.
  void settle() {
    for (int i = 0; i < 14 && w.overlay_count() > 0; ++i) w.advance(16ms);
  }
};

TEST(DialogTest, ADeleteDialogIs400PxWideOrTheWindowLess32Px) {
  struct Case {
    float window;
    float panel;
  };
  // At 800 px the 400 px panel fits; at 300 px it is cut to 300 - 2 * 16 = 268.
  for (const Case c : {Case {800, 400}, Case {300, 268}}) {
    DialogWindow d(c.window);
    d.open();
    const auto body = d.w.named("body");
    ASSERT_TRUE(body) << c.window;
    // The body spans the panel within its 24 px padding (size 2).
    EXPECT_FLOAT_EQ(body->size.width.value + 48, c.panel) << c.window;
    // For the 300 px window the panel starts at (300 - 268) / 2 = 16, and the body 24 px further
    // in, at 40.
    EXPECT_FLOAT_EQ(body->origin.x.value - 24, (c.window - c.panel) / 2) << "centred";
  }
}

TEST(DialogTest, CancelAndEscapeCloseAndGiveTheFocusBack) {
  for (const bool by_key : {false, true}) {
    DialogWindow d(800);
    d.focus_field();
    // Kept as an id to compare with after closing; the check after opening proves that the dialog
    // really took the focus, so getting it back means something.
    const auto before = d.w.focused();
    ASSERT_TRUE(before);
    d.open();
    ASSERT_EQ(d.w.overlay_count(), 1u);
    EXPECT_NE(d.w.focused(), before);
    if (by_key) {
      d.w.key("escape");
    } else {
      const auto cancel = d.w.named("cancel_button");
      ASSERT_TRUE(cancel);
      auto [x, y] = middle(*cancel);
      d.w.click(x, y);
    }
    // One frame only: the overlay must still be counted while it fades, and goes during settle().
    d.w.frame();
    EXPECT_EQ(d.w.overlay_count(), 1u) << "fading out first";
    d.settle();
    EXPECT_EQ(d.w.overlay_count(), 0u) << by_key;
    EXPECT_EQ(d.w.focused(), before) << by_key;
    EXPECT_EQ(d.confirmed, 0);
  }
}

TEST(DialogTest, TabAndShiftTabStayInsideTheOpenDialogAndItsKeysWorkFromItsButtons) {
  for (const bool by_escape : {true, false}) {
    DialogWindow d(800);
    d.focus_field();
    const auto field = d.w.focused();
    d.open();
    // Cancel, then Delete, then Cancel again: never the field or the opener behind.
    std::vector<std::optional<loom::focus::FocusId>> seen;
    // Two buttons and four presses make the ring go round twice, so the third and fourth stops
    // must repeat the first and second.
    for (int i = 0; i < 4; ++i) {
      d.w.key("tab");
      seen.push_back(d.w.focused());
    }
    ASSERT_TRUE(seen[0] && seen[1]);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_EQ(seen[3], seen[1]);
    for (const auto& id : seen) EXPECT_NE(id, field);
    // Going back from the second button reaches the first, and once more wraps to the second. That
    // leaves Delete focused, which the Enter case below relies on.
    d.w.key("shift-tab");
    EXPECT_EQ(d.w.focused(), seen[0]);
    d.w.key("shift-tab");
    EXPECT_EQ(d.w.focused(), seen[1]);
    // Escape closes it from a button inside; Enter presses the focused Delete.
    d.w.key(by_escape ? "escape" : "enter");
    d.settle();
    EXPECT_EQ(d.w.overlay_count(), 0u) << by_escape;
    // Escape must not confirm, while Enter on Delete confirms exactly once; both ways close the
    // dialog and return the focus to the field.
    EXPECT_EQ(d.confirmed, by_escape ? 0 : 1);
    EXPECT_EQ(d.w.focused(), field) << by_escape;
  }
}

TEST(DialogTest, BothKitsShowTheRadiclePanelAndADialogWithoutABodyIsAnEmptyPanel) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    DialogWindow d(800, false, variant);
    d.open();
    const auto body = d.w.named("body");
    ASSERT_TRUE(body);
    // The expected fill is worked out once, under the starting kit, and used again after the
    // switch: the dialog's panel keeps its colour when the kit changes.
    const auto panel = d.w.with_app([&](App& app) {
      return theme::Theme::panel_background(app.global<theme::Theme>().scales);
    });
    EXPECT_TRUE(painted_around(d.w.scene(), *body, panel)) << int(variant);
    d.w.switch_kit(variant == 1 ? 0 : 1);
    EXPECT_TRUE(painted_around(d.w.scene(), *d.w.named("body"), panel)) << "after the switch";
  }
  // Without a body there is no named box to measure, so the overlay count alone shows that the
  // dialog opened and that escape closed it.
  DialogWindow empty(800, true);
  empty.open();
  EXPECT_EQ(empty.w.overlay_count(), 1u);
  empty.w.key("escape");
  empty.settle();
  EXPECT_EQ(empty.w.overlay_count(), 0u);
}

// A button opening a right drawer of the given size.
struct DrawerWindow {
  UiWindow w;
  std::optional<loom::entity::Entity<DrawerContent>> drawer;

  // With `builders` false the header and body stay unset, but the size is still applied because it
  // is assigned before the early return.
  DrawerWindow(float width, std::uint8_t size = 2, bool builders = true) : w(0, width, 600) {
    w.set_build([this, size, builders](Window&, App&) {
      auto root = pop::popover_root_new_drawer<DrawerContent>();
      auto b = Button::make();
      b.inner().bounds_name = "open";
      root.trigger = pop::button_root_trigger<DrawerContent>(std::move(b).child_str("Settings"));
      root.content_builder = pop::make_content_builder<DrawerContent>([this, size, builders](Window&, App& app) {
        drawer = DrawerContent::new_entity(app);
        drawer->update(app, [&](DrawerContent& d, auto&) {
          d.size = size;
          if (!builders) return;
          d.set_header([size](Window&, App& app) {
            return components::drawer::drawer_top_section_style(loom::components::div(), size, app)
                .child(loom::text::span("Thread"))
                .into_element();
          });
          d.set_body([](Window&, App&) { return full_width_box("drawer_body", 40); });
        });
        return drawer;
      });
      return std::move(root).into_element();
    });
  }
  // Only clicks and runs no frames of its own, unlike DialogWindow::open, so a test can catch the
  // drawer in the middle of its entrance. Tests that want it at rest advance the frames
  // themselves.
  void open() {
    auto [x, y] = middle(*w.named("open"));
    w.click(x, y);
  }
  std::optional<Bounds> panel() { return w.named("drawer_content_test_id"); }
};

TEST(DrawerTest, ARightDrawerIs27AndAHalfRemAcrossAtMost80PercentOfTheWindow) {
  struct Case {
    float window;
    float width;
  };
  // 27.5 rem at 16 px is 440, below 80 % of 800 (640), so the full width holds; 80 % of 500 is
  // 400, which is less than 440 and wins.
  for (const Case c : {Case {800, 440}, Case {500, 400}}) {
    DrawerWindow d(c.window);
    d.open();
    for (int i = 0; i < 12; ++i) d.w.advance(16ms);
    const auto p = d.panel();
    ASSERT_TRUE(p) << c.window;
    EXPECT_FLOAT_EQ(p->size.width.value, c.width) << c.window;
    EXPECT_FLOAT_EQ(p->origin.x.value + p->size.width.value, c.window) << "against the right edge";
    EXPECT_FLOAT_EQ(p->size.height.value, 600);
  }
}

// At rest the panel's left edge is at 800 - 440 = 360, and 2 rem is 32 px, so the entrance begins
// near 392. The lower bound of 376 asks that more than half the distance is still to go.
TEST(DrawerTest, ItEnters2RemFromItsEdgeWhileFadingInAndEscapeClosesIt) {
  DrawerWindow d(800);
  d.open();
  d.w.frame();
  const auto start = d.panel();
  ASSERT_TRUE(start);
  // At the first frames it stands up to 2 rem beyond the edge.
  EXPECT_GT(start->origin.x.value, 360 + 16) << start->origin.x.value;
  EXPECT_LE(start->origin.x.value, 360 + 32);
  for (int i = 0; i < 12; ++i) d.w.advance(16ms);
  EXPECT_FLOAT_EQ(d.panel()->origin.x.value, 360);
  d.w.key("escape");
  // Closing fades as well, so the overlay is given up to 14 frames to leave before it is counted.
  for (int i = 0; i < 14 && d.w.overlay_count() > 0; ++i) d.w.advance(16ms);
  EXPECT_EQ(d.w.overlay_count(), 0u);
}

TEST(DrawerTest, AKitSwitchWhileOpenRestylesWithoutEnteringAgain) {
  DrawerWindow d(800);
  d.open();
  for (int i = 0; i < 12; ++i) d.w.advance(16ms);
  const auto body = *d.w.named("drawer_body");
  // Unlike the dialog, the drawer changes its fill with the kit: step 2 of the muted scale for
  // variant 1, the panel background otherwise.
  const auto fill = [&](std::uint8_t variant) {
    theme::Theme t = kit_theme(variant);
    return variant == 1 ? t.polychromy().muted_scale.step(2)
                                                              : theme::Theme::panel_background(t.scales);
  };
  EXPECT_TRUE(painted_around(d.w.scene(), body, fill(0)));
  d.w.switch_kit(1);
  EXPECT_TRUE(painted_around(d.w.scene(), *d.w.named("drawer_body"), fill(1)));
  // Had the switch started the entrance over, the panel would stand to the right of 360 in this
  // frame.
  EXPECT_FLOAT_EQ(d.panel()->origin.x.value, 360) << "in place at once, no second entrance";
}

TEST(DrawerTest, ADrawerWithoutBuildersIsAnEmptyPanelAndANarrowWindowHoldsIt) {
  // The largest size this file asks for, in a window far narrower than the panel, so the 80 %
  // limit has to decide: 0.8 * 120 = 96.
  DrawerWindow d(120, 4, false);
  d.open();
  for (int i = 0; i < 12; ++i) d.w.advance(16ms);
  const auto p = d.panel();
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->size.width.value, 96) << "80 % of 120 px";
  d.w.key("escape");
  for (int i = 0; i < 14 && d.w.overlay_count() > 0; ++i) d.w.advance(16ms);
  EXPECT_EQ(d.w.overlay_count(), 0u);
}

}  // namespace
}  // namespace quorvel_ui::tests
