/*
 * Turns two fixed recipe tables, one light and one dark, into lists of coloured shadows. A recipe
 * holds no colours, only geometry and the number of an alpha step, which shadow_levels looks up in
 * the two alpha scales its caller passes. overlay_shadows and shadows_from_scale differ only in
 * where those scales and the dark flag come from. The tables are built once and shared, while the
 * returned lists belong to the caller.
 */
#include "theme/shadow.h"

#include "theme/color_palette.h"
#include "theme/color_scale.h"
#include "theme/shadow_ui/shadow_ui_polychromy.h"

namespace theme {

namespace {

// One shadow of a recipe: its geometry and which alpha step colours it.
struct Step {
  bool inset;
  float x, y, blur, spread;
  char source;  // 'g' gray alpha, 'b' black alpha
  int index;    // 1 to 12
};

using Recipe = std::array<std::vector<Step>, 6>;

const Recipe& light_recipe() {
  static const Recipe recipe { {
    { { true, 0, 0, 0, 1, 'g', 5 }, { true, 0, 1.5f, 2, 0, 'g', 2 }, { true, 0, 1.5f, 2, 0, 'b', 2 } },
    { { false, 0, 0, 0, 1, 'g', 3 }, { false, 0, 0, 0, 0.5f, 'b', 1 }, { false, 0, 1, 1, 0, 'g', 2 },
      { false, 0, 2, 1, -1, 'b', 1 }, { false, 0, 1, 3, 0, 'b', 1 } },
    { { false, 0, 0, 0, 1, 'g', 3 }, { false, 0, 2, 3, -2, 'g', 3 }, { false, 0, 3, 12, -4, 'b', 2 },
      { false, 0, 4, 16, -8, 'b', 2 } },
    { { false, 0, 0, 0, 1, 'g', 3 }, { false, 0, 8, 40, 0, 'b', 1 }, { false, 0, 12, 32, -16, 'g', 3 } },
    { { false, 0, 0, 0, 1, 'g', 3 }, { false, 0, 12, 60, 0, 'b', 3 }, { false, 0, 12, 32, -16, 'g', 5 } },
    { { false, 0, 0, 0, 1, 'g', 3 }, { false, 0, 12, 60, 0, 'b', 3 }, { false, 0, 16, 64, 0, 'g', 2 },
      { false, 0, 16, 36, -20, 'g', 7 } },
  } };
  return recipe;
}

// Rows need not match light_recipe in length: level 1 has four shadows here and three there. From
// level 2 on, only the first shadow, the one-pixel outline, draws from gray; the others use black.
const Recipe& dark_recipe() {
  static const Recipe recipe { {
    { { true, 0, 0, 0, 1, 'g', 3 }, { true, 0, 1.5f, 2, 0, 'g', 3 }, { true, 0, 1.5f, 2, 0, 'b', 5 },
      { true, 0, 0, 0, 1, 'g', 4 } },
    { { false, 0, 0, 0, 1, 'g', 6 }, { false, 0, 0, 0, 0.5f, 'b', 3 }, { false, 0, 1, 1, 0, 'b', 6 },
      { false, 0, 2, 1, -1, 'b', 6 }, { false, 0, 1, 3, 0, 'b', 5 } },
    { { false, 0, 0, 0, 1, 'g', 6 }, { false, 0, 2, 3, -2, 'b', 3 }, { false, 0, 3, 12, -4, 'b', 6 },
      { false, 0, 4, 16, -8, 'b', 7 } },
    { { false, 0, 0, 0, 1, 'g', 6 }, { false, 0, 8, 40, 0, 'b', 3 }, { false, 0, 12, 32, -16, 'b', 5 } },
    { { false, 0, 0, 0, 1, 'g', 6 }, { false, 0, 12, 60, 0, 'b', 5 }, { false, 0, 12, 32, -16, 'b', 7 } },
    { { false, 0, 0, 0, 1, 'g', 6 }, { false, 0, 12, 60, 0, 'b', 4 }, { false, 0, 16, 64, 0, 'b', 6 },
      { false, 0, 16, 36, -20, 'b', 11 } },
  } };
  return recipe;
}

}  // namespace

ShadowLevels shadow_levels(const std::array<color::Hsla, 12>& gray_alpha, const std::array<color::Hsla, 12>& black_alpha,
                           bool dark) {
  const Recipe& recipe = dark ? dark_recipe() : light_recipe();
  ShadowLevels levels;
  for (std::size_t level = 0; level < recipe.size(); ++level) {
    levels[level].reserve(recipe[level].size());
    for (const Step& s : recipe[level]) {
      // Any source letter other than 'g' falls through to black.
      const auto& scale = s.source == 'g' ? gray_alpha : black_alpha;
      // Recipe numbers start at 1 and the arrays at 0: { 'g', 5 } reads gray_alpha[4]. The lookup
      // is unchecked, so an index must stay within 1 to 12.
      levels[level].push_back(Shadow { scale[static_cast<std::size_t>(s.index - 1)], s.x, s.y, s.blur, s.spread, s.inset });
    }
  }
  return levels;
}

ShadowLevels overlay_shadows(const ThemeScales& scales) {
  return shadow_levels(gray_scale(scales).alpha_steps, scales.black_alpha, scales.dark == 1);
}

ShadowLevels shadows_from_scale(const shadow_ui::ShadowUIPolychromy& scheme) {
  // A scheme has no black pair of its own, so that scale comes from the palette; the muted pair
  // lets the scheme tint the rest.
  return shadow_levels(scheme.muted_scale.alpha_steps, black_alpha_scale(), scheme.dark());
}

Shadow small_shadow() { return Shadow { color::Hsla { 0, 0, 0, 0.05f }, 0, 1, 3, 0, false }; }

}  // namespace theme
