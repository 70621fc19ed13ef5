/*
 * Checks how AppAssetManager loads embedded assets by path and lists them by prefix. Loading is
 * tried with both separators and with paths it has to refuse, listing with folders, partial names
 * and whole paths. The counts and the first and last names depend on the shipped sets, so adding
 * or removing an asset means adjusting them.
 */
#include "app/app_asset_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quorvel_ai_chat::app {
namespace {

std::string text_of(const loom::asset::AssetBytes& bytes) { return {bytes.bytes.begin(), bytes.bytes.end()}; }

TEST(AppAssetManager, LoadFindsFontsAndIconsWithEitherSeparator) {
  AppAssetManager assets;
  auto lilex = assets.load("fonts/lilex/Lilex-Regular.ttf");
  ASSERT_TRUE(lilex);
  ASSERT_TRUE(lilex->has_value());
  EXPECT_GT((*lilex)->bytes.size(), 10000u);
  EXPECT_FALSE((*lilex)->owner);  // the embedded data itself

  // After the folder, backslashes count as slashes.
  auto mixed = assets.load("fonts/lilex\\Lilex-Regular.ttf");
  ASSERT_TRUE(mixed);
  // Equal pointers show that both spellings reach the same embedded data, not two equal copies.
  EXPECT_EQ((*mixed)->bytes.data(), (*lilex)->bytes.data());

  auto forward = assets.load("lucide-icons/chevron-down.svg");
  auto backward = assets.load("lucide-icons\\chevron-down.svg");
  ASSERT_TRUE(forward);
  ASSERT_TRUE(backward);
  EXPECT_EQ((*forward)->bytes.data(), (*backward)->bytes.data());
  EXPECT_NE(text_of(**forward).find("<svg"), std::string::npos);
  ASSERT_TRUE(assets.load("ai-icons/open-ai.svg"));
}

TEST(AppAssetManager, UnknownPathsFailWithThePathAsGiven) {
  AppAssetManager assets;
  // The second path has its backslash right after the set folder, where a slash is required; the
  // third lacks the hyphen of open-ai.svg.
  for (const char* path : {"lilex/Lilex-Regular.ttf", "fonts\\lilex\\Lilex-Regular.ttf", "ai-icons/openai.svg", ""}) {
    auto loaded = assets.load(path);
    ASSERT_FALSE(loaded) << path;
    EXPECT_EQ(loaded.error().message(), "could not find asset at path \"" + std::string(path) + "\"");
  }
}

TEST(AppAssetManager, ListKeepsSetOrderAndComparesBytes) {
  AppAssetManager assets;
  auto fonts = assets.list("fonts").value();
  ASSERT_EQ(fonts.size(), 26u);
  EXPECT_EQ(fonts.front().view(), "fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf");
  // Fourteen names come before the two serif fonts and ten Lilex ones after them, which makes 26.
  EXPECT_EQ(fonts[14].view(), "fonts/ibm-plex-serif/IBMPlexSerif-Light.ttf");
  EXPECT_EQ(fonts.back().view(), "fonts/lilex/Lilex-ThinItalic.ttf");
  EXPECT_EQ(assets.list("fonts/lilex").value().size(), 10u);
  EXPECT_EQ(assets.list("ai-icons/").value().size(), 28u);
  EXPECT_TRUE(assets.list("nothing/").value().empty());
  EXPECT_TRUE(assets.list("Fonts").value().empty());

  // As shipped: 318 radix, 2176 lucide and 6287 tabler icons.
  auto all = assets.list("").value();
  EXPECT_EQ(all.size(), 26u + 318u + 2176u + 28u + 6287u);
  EXPECT_EQ(all.front().view(), "fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf");
  // Index 26 is the first name past the 26 fonts, where the next set starts.
  EXPECT_EQ(all[26].view(), "radix-icons/accessibility.svg");
  EXPECT_EQ(all.back().view(), "tabler-icons/zzz.svg");
}

TEST(AppAssetManager, ListEdgeCases) {
  AppAssetManager assets;
  auto views = [&](std::string_view prefix) {
    std::vector<std::string> out;
    // Held in a variable because looping straight over the value() of a temporary could leave the
    // range dangling.
    auto listed = assets.list(prefix).value();
    for (const auto& p : listed) out.emplace_back(p.view());
    return out;
  };
  EXPECT_EQ(views("radix-icons/zoom"), (std::vector<std::string> { "radix-icons/zoom-in.svg", "radix-icons/zoom-out.svg" }));
  auto lilex = views("fonts/lilex/");
  ASSERT_EQ(lilex.size(), 10u);
  EXPECT_EQ(lilex.front(), "fonts/lilex/Lilex-Bold.ttf");
  EXPECT_EQ(lilex.back(), "fonts/lilex/Lilex-ThinItalic.ttf");
  // A plain text prefix: it need not end at a folder.
  EXPECT_EQ(views("fonts/ibm-plex-se").size(), 2u);
  // Bytes as given: no case folding, no separator turned round.
  EXPECT_TRUE(views("Radix-icons/").empty());
  EXPECT_TRUE(views("fonts\\lilex\\").empty());
  EXPECT_TRUE(views("fonts/lilex/Lilex-ThinItalic.ttf.extra").empty());
  EXPECT_EQ(views("fonts/lilex/Lilex-ThinItalic.ttf"), std::vector<std::string> { "fonts/lilex/Lilex-ThinItalic.ttf" });

  // Every set is contiguous, in set order, and sorted by bytes within; every
  // path is plain ASCII with "/" as separator and the set's file extension.
  const std::vector<std::string> sets = { "fonts", "radix-icons", "lucide-icons", "ai-icons", "tabler-icons" };
  // Index of the folder being read. It only moves forward, so a folder that came back after
  // another had begun would fail.
  std::size_t set = 0;
  std::string previous;
  for (const auto& path : views("")) {
    const std::string folder = path.substr(0, path.find('/'));
    if (folder != sets.at(set)) {
      ASSERT_LT(set + 1, sets.size()) << path;
      // The new folder must be the very next set, so a set without files is noticed as well.
      ASSERT_EQ(folder, sets[++set]) << path;
    } else if (!previous.empty()) {
      // Strictly less, so a duplicate fails too. The first path of a new set is not compared,
      // because the sets are not in byte order: lucide-icons follows radix-icons.
      EXPECT_LT(previous, path);
    }
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
    // Without the cast a non-ASCII byte would be negative where char is signed, and would pass.
    EXPECT_TRUE(std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << path;
    EXPECT_TRUE(path.ends_with(set == 0 ? ".ttf" : ".svg")) << path;
    previous = path;
  }
  EXPECT_EQ(set, sets.size() - 1);
}

}  // namespace
}  // namespace quorvel_ai_chat::app
