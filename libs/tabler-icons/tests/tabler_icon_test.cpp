/*
 * Checks the icon enum against the files of the npm package, which must be present under
 * third_party in the source tree: first the numbering and some known names, then each path in
 * turn, and last the svg element made from an icon.
 */
#include "tabler-icons/tabler_icon.h"
#include "tabler-icons/tabler_icon_svg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/source_dir.h"

namespace {

using tabler_icons::TablerIcon;

TEST(TablerIcon, VariantsInByteOrderAsShipped) {
  // NOTE: the installed @tabler/icons ships 5233 outline and 1054 filled
  // icons, 6287 variants; the set follows the package.
  EXPECT_EQ(tabler_icons::kTablerIconCount, 6287u);
  EXPECT_EQ(static_cast<int>(TablerIcon::AB), 0);
  EXPECT_EQ(static_cast<int>(TablerIcon::AB2), 1);
  EXPECT_EQ(static_cast<int>(TablerIcon::ABOff), 2);
  // With 6287 variants the last is number 6286, so its name shows that the enum and the path table
  // end together.
  auto last = static_cast<TablerIcon>(tabler_icons::kTablerIconCount - 1);
  EXPECT_EQ(tabler_icons::tabler_icon_name(last), "zzz-off");
  EXPECT_LT(static_cast<int>(TablerIcon::AirBalloon), static_cast<int>(TablerIcon::AirBalloonFilled));
  EXPECT_EQ(tabler_icons::tabler_icon_asset_path(TablerIcon::AirBalloonFilled), "tabler-icons/air-balloon-filled.svg");
  EXPECT_EQ(tabler_icons::tabler_icon_name(TablerIcon::Number123), "number-123");
}

TEST(TablerIcon, EveryPathNamesAShippedFile) {
  const std::filesystem::path icons = testing_support::source_dir() / "third_party/npm/node_modules/@tabler/icons/icons";
  std::string previous;
  for (std::size_t i = 0; i < tabler_icons::kTablerIconCount; ++i) {
    auto icon = static_cast<TablerIcon>(i);
    std::string name(tabler_icons::tabler_icon_name(icon));
    EXPECT_EQ(tabler_icons::tabler_icon_asset_path(icon), "tabler-icons/" + name + ".svg");
    // A "-filled" name is looked up without its 7-character ending, so "air-balloon-filled" needs
    // filled/air-balloon.svg. When that file is missing, the whole name is tried in the outline
    // folder.
    bool filled = name.ends_with("-filled") && std::filesystem::is_regular_file(icons / "filled" / (name.substr(0, name.size() - 7) + ".svg"));
    EXPECT_TRUE(filled || std::filesystem::is_regular_file(icons / "outline" / (name + ".svg"))) << name;
    // Strictly less, so a duplicate name fails as well as a wrong order; the empty first
    // `previous` sorts below any name.
    EXPECT_LT(previous, name);
    previous = name;
  }
}

TEST(TablerIcon, ElementsAreSvgsOfTheIconsAsset) {
  auto element = tabler_icons::tabler_icon_element(TablerIcon::Check);
  auto* svg = element.downcast<loom::components::Svg>();
  // The ASSERT leaves the case here, before a null pointer would be read below.
  ASSERT_TRUE(svg);
  ASSERT_TRUE(svg->path);
  EXPECT_EQ(svg->path->view(), "tabler-icons/check.svg");
  EXPECT_FALSE(svg->external_path);
}

}  // namespace
