/*
 * Checks the built-in colour palette against values written out here: the four gray scales step by
 * step, the order of the colour names, and samples of the black and white alpha scales. It also
 * checks that solid steps are opaque and that a fresh build agrees with the shared palette.
 * Expected colours are made from hex text and compared for exact equality, with no tolerance.
 */
#include "theme/color_palette.h"

#include <gtest/gtest.h>

#include "color/hex.h"

namespace {

using color::Hsla;

// The parse result is dereferenced without a check, so text must be a well-formed colour.
Hsla hex(std::string_view text) { return color::color_from_hex(text)->to_hsla(); }

TEST(ColorPalette, GrayMatchesThePublishedValues) {
  const theme::PaletteColor& gray = theme::color_palette()[theme::PaletteIndex::Gray];
  EXPECT_EQ(gray.name, "Gray");
  // These four lists hold the same values as polychromy_gray_scale, which keeps its own copy; this
  // test looks only at the palette's.
  const std::array<std::string_view, 12> light { "#fcfcfcff", "#f9f9f9ff", "#f0f0f0ff", "#e8e8e8ff", "#e0e0e0ff", "#d9d9d9ff",
                                                 "#cececeff", "#bbbbbbff", "#8d8d8dff", "#838383ff", "#646464ff", "#202020ff" };
  const std::array<std::string_view, 12> light_alpha { "#00000003", "#00000006", "#0000000f", "#00000017",
                                                       "#0000001f", "#00000026", "#00000031", "#00000044",
                                                       "#00000072", "#0000007c", "#0000009b", "#000000df" };
  const std::array<std::string_view, 12> dark { "#111111ff", "#191919ff", "#222222ff", "#2a2a2aff", "#313131ff", "#3a3a3aff",
                                                "#484848ff", "#606060ff", "#6e6e6eff", "#7b7b7bff", "#b4b4b4ff", "#eeeeeeff" };
  const std::array<std::string_view, 12> dark_alpha { "#00000000", "#ffffff09", "#ffffff12", "#ffffff1b",
                                                      "#ffffff22", "#ffffff2c", "#ffffff3b", "#ffffff55",
                                                      "#ffffff64", "#ffffff72", "#ffffffaf", "#ffffffed" };
  EXPECT_EQ(gray.light, color::color_scale_from_hex(light));
  EXPECT_EQ(gray.light_alpha, color::color_scale_from_hex(light_alpha));
  EXPECT_EQ(gray.dark, color::color_scale_from_hex(dark));
  EXPECT_EQ(gray.dark_alpha, color::color_scale_from_hex(dark_alpha));
}

TEST(ColorPalette, HoldsTheColoursInOrderWithBlackAndWhiteAlpha) {
  const theme::ColorPalette& palette = theme::color_palette();
  const char* names[] = { "Gray", "Mauve", "Slate", "Sage", "Olive", "Sand", "Gold", "Bronze", "Brown", "Yellow", "Amber",
                          "Orange", "Tomato", "Red", "Ruby", "Crimson", "Pink", "Plum", "Purple", "Violet", "Iris",
                          "Indigo", "Blue", "Cyan", "Teal", "Jade", "Green", "Grass", "Lime", "Mint", "Sky" };
  // The palette's size sets the bound, so names needs an entry for each colour; it has 31.
  for (std::size_t i = 0; i < palette.colors.size(); ++i) EXPECT_EQ(palette.colors[i].name, names[i]);
  EXPECT_EQ(palette.black_alpha[0], hex("#0000000d"));
  // Index 6 is step 7: 0x80 is 128 of 255, about half opaque.
  EXPECT_EQ(palette.black_alpha[6], hex("#00000080"));
  EXPECT_EQ(palette.black_alpha[11], hex("#000000f2"));
  EXPECT_EQ(palette.white_alpha[0], hex("#ffffff0d"));
  EXPECT_EQ(palette.white_alpha[11], hex("#fffffff2"));
  // Every solid step is opaque.
  for (const theme::PaletteColor& c : palette.colors) {
    // Exact comparison works because ff becomes 255 / 255, which is exactly 1. The name is printed
    // on failure to show which colour broke the rule.
    for (const Hsla& step : c.light) EXPECT_EQ(step.a, 1.0f) << c.name;
    for (const Hsla& step : c.dark) EXPECT_EQ(step.a, 1.0f) << c.name;
  }
  // A fresh build gives the shared values.
  theme::ColorPalette fresh = theme::build_color_palette();
  // Index 21 is Indigo in the list above; this one scale stands in for the whole palette.
  EXPECT_EQ(fresh.colors[21].dark_alpha, palette.colors[21].dark_alpha);
  // shadows_from_scale takes its black steps from this function, so it must agree with the
  // palette's own scale.
  EXPECT_EQ(theme::black_alpha_scale(), palette.black_alpha);
}

}  // namespace
