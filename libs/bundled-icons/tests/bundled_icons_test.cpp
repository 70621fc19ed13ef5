/*
 * Checks the embedded icon sets as a whole, then single lookups. The first test pins the set
 * order, the file counts and the sorting, and looks for SVG tags in each file; the second calls
 * find with paths that exist and with near misses.
 */
#include "bundled-icons/bundled_icons.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(BundledIcons, FourSetsInOrderEachSortedAndWhole) {
  const auto& sets = bundled_icons::icon_sets();
  // The sets are indexed directly below, so a wrong count must end the test.
  ASSERT_EQ(sets.size(), 4u);
  EXPECT_EQ(sets[0].folder, "radix-icons/");
  EXPECT_EQ(sets[2].folder, "ai-icons/");
  EXPECT_EQ(sets[2].files.size(), 28u);
  // As shipped by the packages of the manifest.
  EXPECT_EQ(sets[0].files.size(), 318u);
  EXPECT_EQ(sets[1].files.size(), 2176u);
  EXPECT_EQ(sets[3].files.size(), 6287u);
  for (const auto& set : sets) {
    for (std::size_t i = 0; i < set.files.size(); ++i) {
      const auto& file = set.files[i];
      ASSERT_TRUE(file.path.starts_with(set.folder)) << file.path;
      ASSERT_TRUE(file.path.ends_with(".svg")) << file.path;
      if (i > 0) {
        // Strictly ascending paths rule out duplicates and give the order that the binary search
        // in find depends on.
        ASSERT_LT(set.files[i - 1].path, file.path);
      }
      std::string text = text_of(file.bytes);
      ASSERT_NE(text.find("<svg"), std::string::npos) << file.path;
      // The closing tag shows that the data was not cut short.
      ASSERT_NE(text.find("</svg>"), std::string::npos) << file.path;
    }
  }
  EXPECT_EQ(sets[0].files.front().path, "radix-icons/accessibility.svg");
  EXPECT_EQ(sets[1].files.front().path, "lucide-icons/a-arrow-down.svg");
  EXPECT_EQ(sets[2].files.front().path, "ai-icons/ai.svg");
  EXPECT_EQ(sets[2].files.back().path, "ai-icons/x-ai.svg");
  EXPECT_EQ(sets[3].files.back().path, "tabler-icons/zzz.svg");
}

TEST(BundledIcons, FindLooksInEverySet) {
  auto chevron = bundled_icons::find("lucide-icons/chevron-down.svg");
  ASSERT_TRUE(chevron);
  EXPECT_NE(text_of(*chevron).find("<svg"), std::string::npos);
  auto openai = bundled_icons::find("ai-icons/open-ai.svg");
  ASSERT_TRUE(openai);
  // Looks at the content too, so a path paired with another icon's bytes would fail.
  EXPECT_NE(text_of(*openai).find("OpenAI"), std::string::npos);
  EXPECT_TRUE(bundled_icons::find("tabler-icons/heart-filled.svg"));
  EXPECT_TRUE(bundled_icons::find("radix-icons/zoom-out.svg"));
  // Only a whole path matches: a missing hyphen, or a folder name alone, finds nothing.
  EXPECT_FALSE(bundled_icons::find("ai-icons/openai.svg"));
  EXPECT_FALSE(bundled_icons::find("lucide-icons"));
  EXPECT_FALSE(bundled_icons::find(""));
}

}  // namespace
