/*
 * Checks that icons are drawn from the embedded SVG files at the right size and in the right
 * colour. A small asset source serves the embedded bytes, and a window wrapper installs it with an
 * SVG renderer before drawing the tested element. Each test finds the icon's bounds by its file
 * path, then looks up the sprite painted within them and compares its colour.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bundled-icons/bundled_icons.h"
#include "headless/tests/kit_scene.h"
#include "loom/asset/asset_source.h"
#include "loom/tests/svg_fixtures.h"
#include "radicle/components/button/button.h"
#include "radicle/components/icon/icon.h"

namespace radicle::components::icon {
namespace {

// One state's fill of the kit as a refinement.
loom::style::StyleRefinement state_style(headless::components::button::ButtonState state,
                                         const headless::components::button::Button& b, const theme::Theme& t) {
  // Uses the kit's own button fills, so the expected colour follows the theme and is not written
  // into the test.
  return headless::components::button::button_state_style(button::radicle_button_fills(), state, {}, b, t);
}

using kit_scene::KitWindow;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;

// The program's embedded icon files as the app's assets.
class IconAssets : public loom::asset::AssetSource {
 public:
  xstd::Result<std::optional<loom::asset::AssetBytes>> load(std::string_view path) const override {
    auto bytes = bundled_icons::find(path);
    // An unknown path is a successful result holding no bytes, not an error.
    if (!bytes) return std::optional<loom::asset::AssetBytes> {};
    return std::optional<loom::asset::AssetBytes> { loom::asset::AssetBytes { *bytes, nullptr } };
  }
  xstd::Result<std::vector<xstd::SharedString>> list(std::string_view) const override {
    // Returns an empty list for any path; the tests reach icons through load() alone.
    return std::vector<xstd::SharedString> {};
  }
};

// A kit window with the icon files, drawing `build`.
struct IconWindow {
  loom::tests::PinnedSvgFonts fonts;
  KitWindow w { theme::Theme::create(0, std::nullopt, std::nullopt) };
  explicit IconWindow(KitWindow::Build build) {
    w.t.cx.update([&](App& app) {
      // The app and the SVG renderer share this one source. Both are set before the builder is
      // installed and the frame drawn, so the icon's file can be found on that frame.
      auto assets = std::make_shared<IconAssets>();
      app.set_asset_source(assets);
      app.set_svg_renderer(fonts.renderer(assets));
    });
    *w.build = std::move(build);
    w.frame();
  }
};

// Returns the last sprite lying wholly inside the bounds, or null if there is none. The pointer
// belongs to the scene, so use it before another frame is drawn.
const loom::scene::MonochromeSprite* sprite_in(const loom::scene::Scene& scene, const kit_scene::Bounds& b) {
  const loom::scene::MonochromeSprite* found = nullptr;
  for (const auto& s : scene.monochrome_sprites()) {
    if (s.bounds.origin.x.value >= b.origin.x.value && s.bounds.origin.y.value >= b.origin.y.value &&
        s.bounds.origin.x.value + s.bounds.size.width.value <= b.origin.x.value + b.size.width.value &&
        s.bounds.origin.y.value + s.bounds.size.height.value <= b.origin.y.value + b.size.height.value) {
      found = &s;
    }
  }
  return found;
}

TEST(RadicleIcon, AButtonsIconDrawsItsRadixSvgInTheButtonsTextColour) {
  IconWindow iw([](const loom::focus::FocusHandle&, Window&, App&) {
    auto b = button::Button::make(ElementId::name("copy"));
    b.button.variant = button::ButtonVariant::Soft;
    return std::move(b).icon(radix_icons::RadixIcon::Copy).into_element();
  });
  KitWindow& w = iw.w;
  const auto icon = w.named("radix-icons/copy.svg");
  ASSERT_TRUE(icon.has_value());
  EXPECT_FLOAT_EQ(icon->size.width.value, button::kIconSide);
  EXPECT_FLOAT_EQ(icon->size.height.value, button::kIconSide);
  const auto* sprite = sprite_in(w.scene(), *icon);
  ASSERT_NE(sprite, nullptr);
  // A second button with the same variant, never drawn, serves to compute the text colour. The
  // pointer never enters the window in this test, so the Base state applies.
  auto record = button::HeadlessButton::make(ElementId::name("copy"));
  record.variant = button::ButtonVariant::Soft;
  const auto base = state_style(headless::components::button::ButtonState::Base, record, theme::Theme::create(0, std::nullopt, std::nullopt));
  // Guards the dereference below: a refinement may leave the colour unset.
  ASSERT_TRUE(base.text.color.has_value());
  EXPECT_EQ(sprite->color, *base.text.color);
}

TEST(RadicleIcon, AnIconGivenAColourDrawsInIt) {
  // Declared before the window because the builder captures it by reference and runs while the
  // window draws.
  const color::Hsla red { 0, 1, 0.5f, 1 };
  IconWindow iw([&](const loom::focus::FocusHandle&, Window&, App&) {
    return radicle_icon(radix_icons::RadixIcon::Cross2, 20, red);
  });
  KitWindow& w = iw.w;
  const auto icon = w.named("radix-icons/cross-2.svg");
  ASSERT_TRUE(icon.has_value());
  // The icon is the root element here, so its bounds start at the window's content origin of (10,
  // 10) and its side is the 20 passed in.
  EXPECT_EQ(*icon, kit_scene::bounds(10, 10, 20, 20));
  const auto* sprite = sprite_in(w.scene(), *icon);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->color, red);
}

}  // namespace
}  // namespace radicle::components::icon
