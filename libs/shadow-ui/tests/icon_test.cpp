/*
 * Checks that icons from the embedded lucide files reach the scene as single-colour sprites in the
 * right colour. A test opens a window, installs an SVG renderer backed by the embedded files, and
 * then looks up the sprite at the bounds recorded for an icon's path. The colour found is compared
 * with one computed from a separate theme built the same way.
 */
#include "shadow-ui/components/icon/icon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bundled-icons/bundled_icons.h"
#include "headless/tests/kit_scene.h"
#include "loom/app/app.h"
#include "loom/asset/asset_source.h"
#include "loom/svg/svg_renderer.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/checkbox/checkbox.h"
#include "loom/tests/svg_fixtures.h"

namespace shadow_ui::components::icon {
namespace {

using loom::app::App;
using loom::element::ElementId;
using theme::Theme;

// The program's embedded icon files.
class IconAssets final : public loom::asset::AssetSource {
 public:
  // An unknown path is a successful result holding an empty optional, not an error.
  xstd::Result<std::optional<loom::asset::AssetBytes>> load(std::string_view path) const override {
    if (auto bytes = bundled_icons::find(path)) return loom::asset::AssetBytes {*bytes, nullptr};
    return std::optional<loom::asset::AssetBytes>();
  }
  xstd::Result<std::vector<xstd::SharedString>> list(std::string_view) const override {
    return std::vector<xstd::SharedString>();
  }
};

// Called once for the window, which takes its theme over, and once for the expected colours.
Theme shadow_theme(bool dark) {
  Theme t = Theme::create(1, std::nullopt, std::nullopt);
  t.change_mode(dark);
  return t;
}

// The icon's mask drawn inside its recorded bounds, and its colour.
std::optional<color::Hsla> painted_icon(kit_scene::KitWindow& w, const std::string& path) {
  const auto at = w.named(path);
  if (!at) return std::nullopt;
  // Matches on exact bounds and returns the first hit. The result is empty both when the path was
  // not recorded and when it was recorded but no sprite was drawn there.
  for (const auto& s : w.scene().monochrome_sprites()) {
    if (s.bounds == *at) return s.color;
  }
  return std::nullopt;
}

void use_icon_assets(kit_scene::KitWindow& w) {
  // Pinned fonts, so that nothing depends on the machine's.
  static const loom::tests::PinnedSvgFonts fonts;
  // The static fonts are built on the first call and shared by later windows. The extra frame
  // repaints with the new renderer, so this has to run before a sprite is looked up.
  w.t.cx.update([](App& app) { app.set_svg_renderer(fonts.renderer(std::make_shared<IconAssets>())); });
  w.frame();
}

TEST(ShadowUIIcon, AButtonsIconIsTheLucideSvgDrawnInTheButtonsTextColour) {
  for (const bool dark : {false, true}) {
    const Theme t = shadow_theme(dark);
    kit_scene::KitWindow w(shadow_theme(dark), [](const loom::focus::FocusHandle&, loom::window::Window&, App&) {
      auto b = button::Button::make(ElementId::name("copy")).icon(lucide_icons::LucideIcon::Copy);
      b.button.variant = button::ButtonVariant::Soft;
      b.button.role = theme::ColorRole::Primary;
      return std::move(b).into_element();
    });
    use_icon_assets(w);
    const auto colour = painted_icon(w, "lucide-icons/copy.svg");
    // Fatal, because the optional is dereferenced on the next line.
    ASSERT_TRUE(colour.has_value()) << dark;
    EXPECT_EQ(*colour, Theme::role_text_color(t.polychromy(), theme::ColorRole::Primary)) << dark;
    // A lone icon makes the button square: the icon is centred in it.
    const auto icon = *w.named("lucide-icons/copy.svg");
    EXPECT_FLOAT_EQ(icon.size.width.value, button::kIconSide);
  }
}

TEST(ShadowUIIcon, ACheckedBoxShowsTheLucideCheckInTheMarkColour) {
  const Theme t = shadow_theme(false);
  kit_scene::KitWindow w(shadow_theme(false), [](const loom::focus::FocusHandle&, loom::window::Window&, App&) {
    auto box = checkbox::Checkbox::make(ElementId::name("check"));
    box.variant = checkbox::CheckboxVariant::Classic;
    return std::move(box).into_element();
  });
  use_icon_assets(w);
  // Before the click there must be no check, so the one found later is due to the click.
  EXPECT_FALSE(painted_icon(w, "lucide-icons/check.svg").has_value());
  w.t.move_to(18, 18);
  w.t.press(18, 18);
  w.t.release(18, 18);
  // Thirty frames leave room for changes that take more than one frame before the colour is read.
  for (int i = 0; i < 30; ++i) w.frame();
  // Never drawn: it only carries the variant of the box in the window, so that the mark colour can
  // be asked for. Hue and lightness are compared, not the whole colour.
  checkbox::Checkbox probe = checkbox::Checkbox::make(ElementId::name("probe"));
  probe.variant = checkbox::CheckboxVariant::Classic;
  const auto colour = painted_icon(w, "lucide-icons/check.svg");
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(colour->h, checkbox::shadow_ui_checkbox_mark_color(probe, t).h);
  EXPECT_EQ(colour->l, checkbox::shadow_ui_checkbox_mark_color(probe, t).l);
}

}  // namespace
}  // namespace shadow_ui::components::icon
