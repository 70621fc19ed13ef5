/*
 * Checks the printed labels, the one-byte size of both enums and the order of the list of choices.
 */
#include "xstd/theme_mode.h"

#include <gtest/gtest.h>

namespace {

using xstd::AppThemeMode;
using xstd::ThemeMode;

TEST(ThemeMode, LabelsAndOrder) {
  EXPECT_EQ(fmt::format("{}", AppThemeMode::Light), "Light");
  EXPECT_EQ(fmt::format("{}", AppThemeMode::Dark), "Dark");
  EXPECT_EQ(fmt::format("{}", AppThemeMode::System), "System");
  EXPECT_EQ(fmt::format("{}|{}", ThemeMode::Light, ThemeMode::Dark), "Light|Dark");
  static_assert(sizeof(AppThemeMode) == 1 && sizeof(ThemeMode) == 1);
  ASSERT_EQ(xstd::kAppThemeModes.size(), 3u);
  // Each choice's value must equal its index, so System, 2, is the third entry.
  for (std::size_t i = 0; i < xstd::kAppThemeModes.size(); ++i)
    EXPECT_EQ(static_cast<std::size_t>(xstd::kAppThemeModes[i]), i);
}

}  // namespace
