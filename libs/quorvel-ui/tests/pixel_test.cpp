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

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bundled-fonts/bundled_fonts.h"
#include "headless/xinit.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/window_renderer.h"
#include "loom-linux/tests/pixel_platform.h"
#include "loom-linux/tests/reference_images.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/text/platform_text_system.h"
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
#include "ui_window.h"
#include "xkeychain/memory_store.h"

namespace quorvel_ui::tests {
namespace {

using namespace std::chrono_literals;
using loom::geometry::px;
using loom_linux::platform::SdlPlatform;
using loom_linux::platform::SdlWindow;
using loom_linux::testing_gl::RgbaImage;
namespace pop = components::popover;
using components::button::Button;
using components::button::ButtonVariant;

constexpr int kWidth = 420;
constexpr int kHeight = 300;
constexpr const char* kReferences = "libs/quorvel-ui/tests/data/reference";

enum class Shot { Controls, Menu, Dialog, Drawer };

const char* shot_name(Shot s) {
  switch (s) {
    case Shot::Controls: return "controls";
    case Shot::Menu: return "menu";
    case Shot::Dialog: return "dialog";
    case Shot::Drawer: return "drawer";
  }
  return "";
}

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
  for (auto& c : children) d.children.push_back(std::move(c));
  return std::move(d).into_element();
}

std::vector<loom::element::AnyElement> one(loom::element::AnyElement e) {
  std::vector<loom::element::AnyElement> v;
  v.push_back(std::move(e));
  return v;
}

// What each shot shows: the controls row, plus the trigger of its popover.
loom::element::AnyElement scene_of(Shot shot, Window&, App&) {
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
          m.push_item(components::menu::menu_item(xstd::SharedString("Rename"), nullptr));
          m.push_item(components::menu::menu_item(xstd::SharedString("Star"), nullptr));
          m.push_separator();
          m.push_item(components::menu::menu_item(xstd::SharedString("Delete"), nullptr));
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

class PixelWindow {
 public:
  explicit PixelWindow(std::uint8_t variant, bool dark) {
    auto created = loom_linux::testing_gl::make_pixel_platform();
    if (!created.ok()) {
      ADD_FAILURE() << created.error().display_chain();
      return;
    }
    platform = *created;
    std::vector<loom::text::FontData> fonts;
    for (const auto& f : bundled_fonts::font_files()) fonts.push_back(loom::text::FontData::from_static(f.bytes));
    EXPECT_TRUE(platform->text_system()->add_fonts(std::move(fonts)).ok());
    cell = loom::app::AppCell::create(platform);
    weak = loom::app::WeakApp(cell, platform->background_executor(), platform->foreground_executor());
    EXPECT_TRUE(weak.update([&](App& app) {
                      headless::init(app);
                      app.set_global(kit_theme(variant, dark));
                      app.set_asset_source(std::make_shared<IconAssets>());
                      loom::window::WindowBuilder builder;
                      builder.titlebar = loom::platform::TitlebarOptions {xstd::SharedString("Components"), true};
                      builder.window_decorations = loom::platform::WindowDecorations::Client;
                      builder.window_bounds = loom::platform::WindowBounds {
                          loom::platform::WindowBoundsKind::Windowed, {{px(0), px(0)}, {px(kWidth), px(kHeight)}}};
                      builder.build_root_view = [this](Window& w, App& app) -> Window::Renderer {
                        content = app.new_entity<Content>([&](auto&) { return Content {build}; });
                        components::window::window_root::new_entity(loom::components::AnyView::from(content), w, app);
                        return {};
                      };
                      handle = app.open_window(std::move(builder)).value();
                    }).ok());
    EXPECT_TRUE(weak.update_window(handle, [&](Window& w, App&) { sdl = dynamic_cast<SdlWindow*>(w.platform_window()); }).ok());
  }
  ~PixelWindow() {
    if (!platform) return;
    *build = nullptr;
    content = {};
    platform->run([&] { platform->quit(); });
  }
  bool ok() const { return sdl != nullptr; }

  void show(Shot shot) {
    *build = [shot](Window& w, App& app) { return scene_of(shot, w, app); };
    notify();
    frames(3);
    if (shot == Shot::Controls) return;
    const auto opener = named("opener");
    ASSERT_TRUE(opener);
    const int x = int(opener->origin.x.value + opener->size.width.value / 2);
    const int y = int(opener->origin.y.value + opener->size.height.value / 2);
    send(SDL_MOUSEMOTION, x, y);
    send(SDL_MOUSEBUTTONDOWN, x, y);
    send(SDL_MOUSEBUTTONUP, x, y);
    // The pointer leaves for a corner where nothing reacts to it.
    send(SDL_MOUSEMOTION, kWidth - 2, 2);
    settle();
  }
  // Frames for half a second of real time: every motion at rest.
  void settle() {
    for (int i = 0; i < 25; ++i) {
      frames(1);
      std::this_thread::sleep_for(20ms);
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform->pump_pending();
      sdl->request_frame(true);
    }
  }
  void notify() {
    (void)weak.update([&](App& app) { app.notify(content.entity_id()); });
  }
  void change_theme(const std::function<void(theme::Theme&)>& f) {
    (void)weak.update([&](App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { f(t); }); });
    notify();
  }
  RgbaImage pixels() {
    frames(1);
    RgbaImage out {std::uint32_t(kWidth), std::uint32_t(kHeight), {}};
    const auto* target = sdl->renderer().renderer().frame_target();
    if (target) out.pixels = target->read_pixels();
    return out;
  }
  std::optional<Bounds> named(const std::string& name) {
    std::optional<Bounds> out;
    (void)weak.update_window(handle, [&](Window& w, App&) {
      const auto& m = w.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }

 private:
  void send(Uint32 type, int x, int y) {
    SDL_Event e {};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = sdl->sdl_id();
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = sdl->sdl_id();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    platform->handle_event(e);
  }

  std::shared_ptr<SdlPlatform> platform;
  std::shared_ptr<loom::app::AppCell> cell;
  loom::app::WeakApp weak;
  loom::window::AnyWindowHandle handle;
  SdlWindow* sdl {nullptr};
  std::shared_ptr<Build> build = std::make_shared<Build>();
  loom::entity::Entity<Content> content;
};

struct PixelCase {
  std::uint8_t variant;
  bool dark;
};

class ComponentPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(ComponentPixels, EachShotMatchesItsReference) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  const auto [variant, dark] = GetParam();
  for (const Shot shot : {Shot::Controls, Shot::Menu, Shot::Dialog, Shot::Drawer}) {
    PixelWindow w(variant, dark);
    ASSERT_TRUE(w.ok());
    w.show(shot);
    loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(shot, variant, dark), w.pixels());
  }
}

INSTANTIATE_TEST_SUITE_P(KitsAndModes, ComponentPixels,
                         ::testing::Values(PixelCase {0, false}, PixelCase {0, true}, PixelCase {1, false}, PixelCase {1, true}),
                         [](const auto& info) {
                           return std::string(info.param.variant == 1 ? "ShadowUi" : "Radicle") + (info.param.dark ? "Dark" : "Light");
                         });

// An open menu switched to the other kit draws the other kit's reference.
TEST(ComponentPixelsAfterASwitch, AnOpenMenuSwitchedDrawsWhatTheOtherKitDraws) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  if (std::getenv("QUORVEL_UPDATE_REFERENCES")) GTEST_SKIP() << "compares with the references the other test writes";
  for (const bool dark : {false, true}) {
    PixelWindow w(0, dark);
    ASSERT_TRUE(w.ok());
    w.show(Shot::Menu);
    w.change_theme([](theme::Theme& t) { t.variant = 1; });
    w.settle();
    loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(Shot::Menu, 1, dark), w.pixels());
    w.change_theme([](theme::Theme& t) { t.variant = 0; });
    w.settle();
    loom_linux::testing_gl::expect_matches_reference_in(kReferences, reference_name(Shot::Menu, 0, dark), w.pixels());
  }
}

}  // namespace
}  // namespace quorvel_ui::tests
