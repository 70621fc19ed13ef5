/*
 * Checks the icon enum against three things: the package's manifest, the SVG files the build
 * writes, and the svg elements made from an icon. The loops cast each index below kRadixIconCount
 * to RadixIcon, which relies on the values running from 0 without gaps.
 */
#include "radix-icons/radix_icon.h"
#include "radix-icons/radix_icon_svg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/source_dir.h"

namespace {

using radix_icons::RadixIcon;

TEST(RadixIcon, VariantsInByteOrderAsShipped) {
  // NOTE: the installed @radix-ui/react-icons lists 318 icons.
  EXPECT_EQ(radix_icons::kRadixIconCount, 318u);
  EXPECT_EQ(radix_icons::radix_icon_name(static_cast<RadixIcon>(0)), "accessibility");
  EXPECT_EQ(radix_icons::radix_icon_name(static_cast<RadixIcon>(1)), "activity-log");
  EXPECT_EQ(radix_icons::radix_icon_name(static_cast<RadixIcon>(2)), "align-baseline");
  auto last = static_cast<RadixIcon>(radix_icons::kRadixIconCount - 1);
  EXPECT_EQ(radix_icons::radix_icon_name(last), "zoom-out");
  // The order is that of the names without ".svg": "check" is a prefix of "check-circled" and so
  // comes first.
  EXPECT_LT(static_cast<int>(RadixIcon::Check), static_cast<int>(RadixIcon::CheckCircled));
  EXPECT_EQ(radix_icons::radix_icon_asset_path(RadixIcon::Check), "radix-icons/check.svg");
}

TEST(RadixIcon, EveryPathNamesAListedIcon) {
  std::ifstream in(testing_support::source_dir() / "third_party/npm/node_modules/@radix-ui/react-icons/manifest.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string manifest = text.str();
  // A manifest that could not be opened reads as empty text, so the test stops here instead of
  // failing once for each icon.
  ASSERT_FALSE(manifest.empty());
  std::string previous;
  for (std::size_t i = 0; i < radix_icons::kRadixIconCount; ++i) {
    auto icon = static_cast<RadixIcon>(i);
    std::string name(radix_icons::radix_icon_name(icon));
    EXPECT_EQ(radix_icons::radix_icon_asset_path(icon), "radix-icons/" + name + ".svg");
    // The quotes are part of the search, so "check" cannot be satisfied by the entry for
    // "check-circled".
    EXPECT_NE(manifest.find("\"" + name + "\": \"icons/15/" + name + ".svg\""), std::string::npos) << name;
    // Strictly less, which also rules out duplicates; the first name is compared with an empty
    // string, which sorts before it.
    EXPECT_LT(previous, name);
    previous = name;
  }
}

}  // namespace

namespace {

// The SVG folder the build writes, from the test executable's folder.
std::filesystem::path svg_dir() {
  // Resolved from the executable, not the working directory, so the test can be started from
  // anywhere.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / RADIX_ICON_SVG_DIR).lexically_normal();
}

TEST(RadixIcon, EveryVariantHasItsSvgDocument) {
  for (std::size_t i = 0; i < radix_icons::kRadixIconCount; ++i) {
    std::string name(radix_icons::radix_icon_name(static_cast<RadixIcon>(i)));
    std::ifstream in(svg_dir() / (name + ".svg"));
    std::stringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    // Has to stop the test on an empty document, because the substr below subtracts 7, the length
    // of "</svg>" and its newline, from the size.
    ASSERT_FALSE(svg.empty()) << name;
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(svg.rfind("<svg width=\"15\" height=\"15\" viewBox=\"0 0 15 15\" fill=\"none\" xmlns=\"http://www.w3.org/2000/svg\">", 0), 0u) << name;
    EXPECT_NE(svg.find("fill=\"currentColor\""), std::string::npos) << name;
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << name;
  }
  std::ifstream check(svg_dir() / "check.svg");
  std::stringstream text;
  text << check.rdbuf();
  EXPECT_NE(text.str().find("<path d=\"M11.4669 3.72684C"), std::string::npos);
  EXPECT_NE(text.str().find(" fill-rule=\"evenodd\" clip-rule=\"evenodd\"/>"), std::string::npos);
}

TEST(RadixIcon, ElementsAreSvgsOfTheIconsAsset) {
  EXPECT_EQ(radix_icons::radix_icon_svg(RadixIcon::Check).path->view(), "radix-icons/check.svg");
  auto element = radix_icons::radix_icon_element(RadixIcon::Check);
  // The downcast shows that the type-erased element still holds an Svg with the same path.
  auto* svg = element.downcast<loom::components::Svg>();
  ASSERT_TRUE(svg);
  ASSERT_TRUE(svg->path);
  EXPECT_EQ(svg->path->view(), "radix-icons/check.svg");
  EXPECT_FALSE(svg->external_path);
}

}  // namespace
