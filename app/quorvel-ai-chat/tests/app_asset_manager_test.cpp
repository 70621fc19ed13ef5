#include "app/app_asset_manager.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(all[26].view(), "radix-icons/accessibility.svg");
  EXPECT_EQ(all.back().view(), "tabler-icons/zzz.svg");
}

}  // namespace
}  // namespace quorvel_ai_chat::app
