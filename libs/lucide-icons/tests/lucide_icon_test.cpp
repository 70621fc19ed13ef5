/*
 * Checks the icon enum, the asset paths and the svg elements against each other and against the
 * icon files on disk. Fixed samples pin the numbering and the spelling of names, a loop over the
 * whole enum compares it with the installed package, and the last test follows one path into an
 * element. The loop needs that package's folder under the source directory.
 */
#include "lucide-icons/lucide_icon.h"
#include "lucide-icons/lucide_icon_svg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/source_dir.h"

namespace {

using lucide_icons::LucideIcon;

TEST(LucideIcon, VariantsInByteOrderAsShipped) {
  // NOTE: the installed lucide-static ships 2176 icons; the set follows the
  // package, so its count is the package's.
  EXPECT_EQ(lucide_icons::kLucideIconCount, 2176u);
  EXPECT_EQ(lucide_icons::lucide_icon_name(LucideIcon::AArrowDown), "a-arrow-down");
  EXPECT_EQ(static_cast<int>(LucideIcon::AArrowDown), 0);
  EXPECT_EQ(static_cast<int>(LucideIcon::AArrowUp), 1);
  EXPECT_EQ(static_cast<int>(LucideIcon::ALargeSmall), 2);
  // The count gives the last value, 2176 - 1 = 2175, so this ties the end of the enum to the end
  // of the path table.
  auto last = static_cast<LucideIcon>(lucide_icons::kLucideIconCount - 1);
  EXPECT_EQ(lucide_icons::lucide_icon_name(last), "zoom-out");
  EXPECT_LT(static_cast<int>(LucideIcon::Check), static_cast<int>(LucideIcon::CheckCheck));
  EXPECT_EQ(lucide_icons::lucide_icon_asset_path(LucideIcon::Check), "lucide-icons/check.svg");
  // Digit parts after a digit are kept apart: "arrow-down-0-1" and "arrow-down-01".
  EXPECT_EQ(lucide_icons::lucide_icon_name(LucideIcon::ArrowDown0_1), "arrow-down-0-1");
  EXPECT_EQ(lucide_icons::lucide_icon_name(LucideIcon::ArrowDown01), "arrow-down-01");
}

TEST(LucideIcon, EveryPathNamesAShippedFile) {
  const std::filesystem::path folder = testing_support::source_dir() / "third_party/npm/node_modules/lucide-static/icons";
  std::string previous;
  for (std::size_t i = 0; i < lucide_icons::kLucideIconCount; ++i) {
    auto icon = static_cast<LucideIcon>(i);
    std::string name(lucide_icons::lucide_icon_name(icon));
    EXPECT_EQ(lucide_icons::lucide_icon_asset_path(icon), "lucide-icons/" + name + ".svg");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / (name + ".svg"))) << name;
    // Strictly less, so a duplicate fails as well as a misplaced name. The names are compared
    // without ".svg": with it, check-check would sort before check, because '-' precedes '.'.
    EXPECT_LT(previous, name);
    previous = name;
  }
}

TEST(LucideIcon, ElementsAreSvgsOfTheIconsAsset) {
  EXPECT_EQ(lucide_icons::lucide_icon_svg(LucideIcon::Check).path->view(), "lucide-icons/check.svg");
  auto element = lucide_icons::lucide_icon_element(LucideIcon::Check);
  auto* svg = element.downcast<loom::components::Svg>();
  // The asserts end the test here, since the lines after them dereference both pointers.
  ASSERT_TRUE(svg);
  ASSERT_TRUE(svg->path);
  EXPECT_EQ(svg->path->view(), "lucide-icons/check.svg");
  EXPECT_FALSE(svg->external_path);
}

}  // namespace
