// The application's components drawn by the GPU renderer in a real window
// under Xvfb (Mesa's software rasteriser): a row of controls, an open menu
// with a highlighted row, a delete dialog and a drawer, in both kits and
// both modes, compared per channel with reference frames made on this
// machine; and a menu switched from one kit to the other while open,
// which draws what the other kit draws from the start.
//
// QUORVEL_UPDATE_REFERENCES=1 writes the references anew (look at them
// before they are committed).

#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "headless/xinit.h"
#include "loom-linux/tests/reference_images.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "quorvel-ui/components/menu/menu_content.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/select/select_trigger.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "quorvel-ui/components/tooltip/tooltip_style.h"
#include "quorvel-ui/components/window/window_root.h"
#include "testing/private_display.h"
#include "pixel_window.h"
#include "ui_window.h"
#include "xkeychain/memory_store.h"

namespace quorvel_ui::tests {
namespace pixel_test {

using namespace std::chrono_literals;
using loom::geometry::px;
using loom_linux::testing_gl::RgbaImage;
namespace pop = components::popover;
using components::button::Button;
using components::button::ButtonVariant;

// The references are compared with whole frames of this size, so a change here calls for new ones.
constexpr int kWidth = 420;
constexpr int kHeight = 300;
// The chat reply's references are in the same folder under names starting with "message_", so a
// shot's name must not lead to one of those.
constexpr const char* kReferences = "libs/quorvel-ui/tests/data/reference";

// A new value needs its name in shot_name, its case in scene_of and a place in the list that
// EachShotMatchesItsReference goes through.
enum class Shot { Controls, Menu, Dialog, Drawer };

// The result is the start of a reference's file name, so renaming a shot separates it from its
// existing frames.
const char* shot_name(Shot s) {
  switch (s) {
    case Shot::Controls: return "controls";
    case Shot::Menu: return "menu";
    case Shot::Dialog: return "dialog";
    case Shot::Drawer: return "drawer";
  }
  // Reached only with a value outside the enum, as the switch returns for all four.
  return "";
}

// For example, the menu in variant 1 and dark mode gives "menu_shadow_ui_dark". Variants other
// than 1 count as Radicle.
std::string reference_name(Shot s, std::uint8_t variant, bool dark) {
  return std::string(shot_name(s)) + (variant == 1 ? "_shadow_ui" : "_radicle") + (dark ? "_dark" : "_light");
}

loom::element::AnyElement row_of(std::vector<loom::element::AnyElement> children) {
  auto d = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.align_items = loom::style::AlignItems::Center;
    s.gap.width = loom::geometry::DefiniteLength(px(12));
    s.padding.left = loom::geometry::DefiniteLength(px(16));
    s.padding.top = loom::geometry::DefiniteLength(px(16));
  });
  // The elements are moved into the row, which owns them from here on.
  for (auto& c : children) d.children.push_back(std::move(c));
  return std::move(d).into_element();
}

// A braced list would copy its element into the vector, so the element is moved in by hand
// instead.
std::vector<loom::element::AnyElement> one(loom::element::AnyElement e) {
  std::vector<loom::element::AnyElement> v;
  v.push_back(std::move(e));
  return v;
}

// What each shot shows: the controls row, plus the trigger of its popover.
loom::element::AnyElement scene_of(Shot shot, Window&, App&) {
  // The tree is built afresh on each call, since its elements are moved into their parents. The
  // controls are in every shot, so a popover is drawn over or beside the same content.
  std::vector<loom::element::AnyElement> row;
  auto send = Button::make();
  send.button.role = theme::ColorRole::Primary;
  row.push_back(std::move(send).child_str("Send").into_element());
  auto cancel = Button::make();
  cancel.button.variant = ButtonVariant::Soft;
  row.push_back(std::move(cancel).child_str("Cancel").into_element());
  auto close = Button::make();
  close.button.variant = ButtonVariant::Ghost;
  row.push_back(std::move(close).icon(tabler_icons::TablerIcon::X).into_element());
  // A bare trigger without a popover root: it shows the closed look and has no list to open.
  auto trigger = components::select::SelectTrigger::make();
  trigger.placeholder = xstd::SharedString("Choose a mode");
  row.push_back(std::move(trigger).into_element());

  auto field = components::text_field::TextField::make();
  field.field.config.placeholder = xstd::SharedString("Search conversations");
  auto column = loom::components::div()
                    .style([](loom::style::StyleRefinement& s) {
                      s.display = loom::style::Display::Flex;
                      s.flex_direction = loom::style::FlexDirection::Column;
                      s.gap.height = loom::geometry::DefiniteLength(px(16));
                    })
                    .child(row_of(std::move(row)))
                    .child(loom::components::div()
                               .style([](loom::style::StyleRefinement& s) {
                                 s.size.width = loom::geometry::Length(px(240));
                                 s.padding.left = loom::geometry::DefiniteLength(px(16));
                               })
                               .child(std::move(field).into_element())
                               .into_element());

  // Only the popover shots put this button into the tree. In the Controls shot it is dropped, so
  // no bounds named "opener" exist there.
  auto opener = Button::make();
  opener.inner().bounds_name = "opener";
  switch (shot) {
    case Shot::Controls: break;
    case Shot::Menu: {
      auto root = pop::popover_root_new_select<components::menu::MenuContent>(std::source_location::current(),
                                                                             loom::geometry::Corner::BottomLeft);
      root.trigger = pop::button_root_trigger<components::menu::MenuContent>(std::move(opener).child_str("Menu"));
      root.content_builder = pop::make_content_builder<components::menu::MenuContent>([](Window&, App& app) {
        auto menu = components::menu::MenuContent::new_entity(app);
        menu.update(app, [](components::menu::MenuContent& m, auto&) {
          // The rows have no click handler because the shots only draw them and don't choose one.
          m.push_item(components::menu::menu_item(xstd::SharedString("Rename"), nullptr));
          m.push_item(components::menu::menu_item(xstd::SharedString("Star"), nullptr));
          m.push_separator();
          m.push_item(components::menu::menu_item(xstd::SharedString("Delete"), nullptr));
          // The separator counts as an entry: Rename is 0, Star 1, the separator 2 and Delete 3.
          // Star is therefore highlighted from the start, without a key press.
          m.list->borrow_mut()->focused_index = 1;
        });
        return std::optional(menu);
      });
      column.children.push_back(row_of(one(std::move(root).into_element())));
      break;
    }
    case Shot::Dialog: {
      auto root = pop::popover_root_new_dialog<components::dialog::DialogContent>();
      root.trigger = pop::button_root_trigger<components::dialog::DialogContent>(std::move(opener).child_str("Delete"));
      root.content_builder = pop::make_content_builder<components::dialog::DialogContent>([](Window&, App& app) {
        auto dialog = components::dialog::DialogContent::new_entity(app);
        dialog.update(app, [](components::dialog::DialogContent& d, auto&) {
          d.set_width(loom::geometry::DefiniteLength::pixels(components::dialog::kDeleteDialogWidth));
          // Taken here and captured by value, because the body is built later, when the reference
          // `d` is no longer valid.
          auto target = d.dismiss_target();
          d.set_body([target](Window&, App& app) {
            return components::dialog::delete_dialog_body(xstd::SharedString("Delete message"),
                                                          xstd::SharedString("Are you sure you want to delete the message?"),
                                                          nullptr, target, app);
          });
        });
        return std::optional(dialog);
      });
      column.children.push_back(row_of(one(std::move(root).into_element())));
      break;
    }
    case Shot::Drawer: {
      auto root = pop::popover_root_new_drawer<components::drawer::DrawerContent>();
      root.trigger = pop::button_root_trigger<components::drawer::DrawerContent>(std::move(opener).child_str("Thread"));
      root.content_builder = pop::make_content_builder<components::drawer::DrawerContent>([](Window&, App& app) {
        auto drawer = components::drawer::DrawerContent::new_entity(app);
        drawer.update(app, [](components::drawer::DrawerContent& d, auto&) {
          // The same 0 is passed to the header and body styles below. The three belong together,
          // so change them as one.
          d.size = 0;
          d.set_header([](Window&, App& app) {
            return components::drawer::drawer_top_section_style(loom::components::div(), 0, app)
                .child(loom::text::span("Thread"))
                .into_element();
          });
          d.set_body([](Window&, App& app) {
            return components::drawer::drawer_content_section_style(loom::components::div(), 0, app)
                .style([](loom::style::StyleRefinement& s) { s.padding.left = loom::geometry::DefiniteLength(px(16)); })
                .child(loom::text::span("Temperature"))
                .into_element();
          });
        });
        return std::optional(drawer);
      });
      column.children.push_back(row_of(one(std::move(root).into_element())));
      break;
    }
  }
  return std::move(column).into_element();
}

// Draws the shot; a popover's shot opens it with a click on its opener,
// the pointer then left in a corner where nothing reacts to it.
void show(PixelWindow& w, Shot shot) {
  // The shot is captured by value, since the window calls this again for frames drawn after show()
  // has returned.
  w.show([shot](Window& win, App& app) { return scene_of(shot, win, app); });
  // Without a popover there is no opener to press.
  if (shot == Shot::Controls) return;
  w.press("opener");
}

struct PixelCase {
  std::uint8_t variant;
  bool dark;
};

class ComponentPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(ComponentPixels, EachShotMatchesItsReference) {
  // The display has to be up before a window is made, and being declared first it also outlives
  // the windows of the loop.
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const auto [variant, dark] = GetParam();
  for (const Shot shot : {Shot::Controls, Shot::Menu, Shot::Dialog, Shot::Drawer}) {
    // A new window for each shot, so an open popover, a focus or the pointer's place can't carry
    // over into the next frame compared.
    PixelWindow w(variant, dark, kWidth, kHeight);
    ASSERT_TRUE(w.ok());
    show(w, shot);
    loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(shot, variant, dark), w.pixels());
  }
}

INSTANTIATE_TEST_SUITE_P(KitsAndModes, ComponentPixels,
                         ::testing::Values(PixelCase {0, false}, PixelCase {0, true}, PixelCase {1, false}, PixelCase {1, true}),
                         [](const auto& info) {
                           // Gives RadicleLight, RadicleDark, ShadowUiLight and ShadowUiDark.
                           // GoogleTest requires these suffixes to be unique and made of letters
                           // and digits.
                           return std::string(info.param.variant == 1 ? "ShadowUi" : "Radicle") + (info.param.dark ? "Dark" : "Light");
                         });

// An open menu switched to the other kit draws the other kit's reference.
TEST(ComponentPixelsAfterASwitch, AnOpenMenuSwitchedDrawsWhatTheOtherKitDraws) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  // With the variable set the comparison writes instead of comparing, so the frames after a switch
  // would replace the very references they are measured by. Its presence alone counts, whatever
  // the value.
  if (std::getenv("QUORVEL_UPDATE_REFERENCES")) GTEST_SKIP() << "compares with the references the other test writes";
  for (const bool dark : {false, true}) {
    PixelWindow w(0, dark, kWidth, kHeight);
    ASSERT_TRUE(w.ok());
    show(w, Shot::Menu);
    // Only the variant changes. The mode stays as the window was made, so the same `dark` picks
    // the reference.
    w.change_theme([](theme::Theme& t) { t.variant = 1; });
    w.settle();
    loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(Shot::Menu, 1, dark), w.pixels());
    // Switching back checks the other direction on the same open menu: anything left over from
    // Shadow UI would differ from the Radicle reference.
    w.change_theme([](theme::Theme& t) { t.variant = 0; });
    w.settle();
    loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(Shot::Menu, 0, dark), w.pixels());
  }
}

}  // namespace pixel_test
}  // namespace quorvel_ui::tests
