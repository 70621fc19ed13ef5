/*
 * Checks the number that next gives for a Theme: it changes when the look changes and stays when
 * asked again about the same look. One test runs a table of single edits, the other passes a
 * revision that decides whether the Theme is compared at all.
 */
#include "theme/theme_generation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace theme {
namespace {

// Starts with kit 1 in light mode, so writing 0 to variant or switching to dark below is a real
// change.
Theme startup() { return Theme::create(1, std::nullopt, std::nullopt); }

TEST(ThemeGenerationTest, CountsEveryChangeOfLookAndNothingElse) {
  struct Case {
    std::string name;
    std::function<void(Theme&)> change;
    bool counts;
  };
  const std::vector<Case> cases {
      {"nothing", [](Theme&) {}, false},
      {"the kit", [](Theme& t) { t.variant = 0; }, true},
      {"the mode", [](Theme& t) { t.change_mode(true); }, true},
      {"the light scheme",
       [](Theme& t) {
         const shadow_ui::ShadowUIPolychromy dark = t.dark_polychromy;
         t.set_polychromy(shadow_ui::ThemeMode::Light, dark);
       },
       true},
      {"the scaling", [](Theme& t) { t.scaling = 1.25f; }, true},
      {"the corners", [](Theme& t) { t.radius_kind = RadiusKind::Large; }, true},
      {"a font weight", [](Theme& t) { t.font_weights[3] = 650; }, true},
      {"the schemes offered", [](Theme& t) { t.polychromies.clear(); }, false},
  };
  for (const Case& c : cases) {
    // A fresh counter and Theme for each row keep one edit from reaching the next.
    ThemeGeneration generation;
    Theme t = startup();
    const std::uint64_t first = generation.next(t);
    EXPECT_EQ(generation.next(t), first) << c.name;
    c.change(t);
    const std::uint64_t after = generation.next(t);
    EXPECT_EQ(after != first, c.counts) << c.name;
    EXPECT_EQ(generation.next(t), after) << c.name;
  }
}

TEST(ThemeGenerationTest, ComparesOnlyWhenTheGlobalsRevisionMovesOn) {
  ThemeGeneration generation;
  Theme t = startup();
  const std::uint64_t first = generation.next(t, 7);
  // The Theme changes but the revision stays 7, so the old number comes back; at 8 the edit is
  // noticed.
  t.change_mode(true);
  EXPECT_EQ(generation.next(t, 7), first) << "the same revision is the same Theme";
  const std::uint64_t after = generation.next(t, 8);
  EXPECT_NE(after, first);
  EXPECT_EQ(generation.next(t, 9), after) << "a new revision with the same look";
}

}  // namespace
}  // namespace theme
