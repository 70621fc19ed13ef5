// A kept frame shaded only where the scene changed: each change applied one
// by one to a small window of cards, text, a caret, shadows, an underline
// and a path must give, pixel for pixel, what a frame drawn whole gives;
// and what it shades is what changed.

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loom-linux/renderer/damage_region.h"
#include "loom-linux/renderer/frame_changes.h"
#include "loom-linux/renderer/gl_renderer.h"
#include "loom-linux/tests/gl_fixture.h"
#include "loom/scene/path_builder.h"

namespace loom_linux::renderer {
namespace {

using loom::geometry::px;
using loom::platform::AtlasKey;
using loom::platform::AtlasPixels;
using loom::platform::AtlasTextureKind;
using loom::scene::ContentMask;
using loom::scene::Scene;
using testing_gl::box;

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 120;

// What the window shows; each step of a test changes one of these.
struct Ui {
  bool caret { true };
  float card_lightness { 0.9f };
  int words { 3 };
  // Top edge of the card. The shadow, badge, words, underline and caret are all placed from it, so
  // changing it moves them together.
  float card_y { 20 };
  // Changes only the order of insertion; the bounds of badge and card stay the same.
  bool badge_over_card { true };
  bool menu { false };
  float icon_x { 120 };
  bool link_underlined { true };
  float scroll { 0 };
};

// Two renderers that differ only in whether they repaint partially, fed the same scenes. The one
// that draws everything is the reference for the one that keeps its frame, so no stored images are
// needed.
class Window {
 public:
  // Both renderers must exist before the letters are made, as glyph() puts each tile into both
  // atlases.
  Window() {
    partial = make(true);
    whole = make(false);
    for (int letter = 0; letter < 4; ++letter) letters.push_back(glyph(letter));
  }

  // Builds the scene from the given state and the fixed letters alone, so two calls with equal
  // states give equal scenes; the checks that an unchanged frame shades nothing rest on that.
  Scene scene_of(const Ui& ui) const {
    Scene s;
    const ContentMask all = ContentMask::from_bounds(box(0, 0, kWidth, kHeight));
    s.insert_primitive(quad(box(0, 0, kWidth, kHeight), {0, 0, 0.97f, 1}, all));
    // A card with its shadow, border and rounded corners.
    loom::scene::Shadow shadow;
    shadow.bounds = box(10, ui.card_y + 2, 100, 50);
    shadow.element_bounds = box(10, ui.card_y, 100, 50);
    shadow.element_corner_radii = loom::scene::ScaledCorners::all(px(6));
    shadow.corner_radii = loom::scene::ScaledCorners::all(px(6));
    shadow.blur_radius = 3;
    shadow.color = {0, 0, 0, 0.3f};
    shadow.content_mask = all;
    auto card = quad(box(10, ui.card_y, 100, 50), {0.6f, 0.4f, ui.card_lightness, 1}, all);
    card.corner_radii = loom::scene::ScaledCorners::all(px(6));
    card.border_widths = loom::scene::ScaledEdges::all(px(1));
    card.border_color = {0.6f, 0.3f, 0.5f, 1};
    auto badge = quad(box(90, ui.card_y - 6, 24, 14), {0.0f, 0.8f, 0.5f, 1}, all);
    badge.corner_radii = loom::scene::ScaledCorners::all(px(7));
    // Insertion order decides which lies on top where they overlap. With the card at y 20 the
    // badge covers x 90 to 114 and y 14 to 28, so 20 by 8 pixels are shared with the card and
    // change when the order does.
    if (ui.badge_over_card) {
      s.insert_primitive(shadow);
      s.insert_primitive(card);
      s.insert_primitive(badge);
    } else {
      s.insert_primitive(badge);
      s.insert_primitive(shadow);
      s.insert_primitive(card);
    }
    // Words of glyphs in the card, clipped by it; the link underlined.
    const ContentMask in_card = ContentMask::from_bounds(box(10, ui.card_y, 100, 50));
    // Words stand 30 pixels apart and letters 8. A fourth word starts at x 106, so the clip at x
    // 110 cuts its first letter and hides the other two.
    for (int w = 0; w < ui.words; ++w)
      for (int l = 0; l < 3; ++l)
        s.insert_primitive(sprite(letters[std::size_t((w + l) % 4)], 16 + w * 30 + l * 8, ui.card_y + 10, in_card));
    // Letters of the first word stand at x 16, 24 and 32 and are 6 wide, so a line from 16 to 38
    // runs exactly beneath them.
    if (ui.link_underlined) {
      loom::scene::Underline u;
      u.bounds = box(16, ui.card_y + 20, 22, 2);
      u.content_mask = in_card;
      u.color = {0.6f, 1, 0.4f, 1};
      u.thickness = 1;
      s.insert_primitive(u);
    }
    // The caret follows the last word: at x 106 with three words, inside the card, but at x 136
    // with four, where the clip hides it.
    if (ui.caret) s.insert_primitive(quad(box(16 + ui.words * 30, ui.card_y + 10, 2, 10), {0, 0, 0, 1}, in_card));
    // A scrolled list below the card.
    const ContentMask list = ContentMask::from_bounds(box(10, 88, 140, 30));
    // Rows are 10 high and 12 apart, so two pixels of the window's colour show between them. The
    // clip is 30 high, so rows past its lower edge are still inserted but not seen.
    for (int row = 0; row < 6; ++row) {
      const float y = 88 + float(row) * 12 - ui.scroll;
      s.insert_primitive(quad(box(12, y, 130, 10), {0.1f * float(row), 0.5f, 0.8f, 1}, list));
      s.insert_primitive(sprite(letters[std::size_t(row % 4)], 14, y + 1, list));
    }
    s.insert_primitive(icon(ui.icon_x, 30, all));
    // Inserted last, so it lies over the card and the icon. It covers x 60 to 130 from y 40 down,
    // while the icon spans y 30 to 43: moved to x 70, the icon is only partly hidden.
    if (ui.menu) {
      auto menu = quad(box(60, 40, 70, 50), {0, 0, 1, 0.95f}, all);
      menu.corner_radii = loom::scene::ScaledCorners::all(px(4));
      s.insert_primitive(menu);
      s.insert_primitive(sprite(letters[1], 66, 46, all));
    }
    s.finish();
    return s;
  }

  // Draws the state both ways; the partial frame must equal the whole one.
  std::uint64_t show(const Ui& ui, bool transparent = false) {
    // One scene goes to both renderers, so a difference in pixels can come only from how each
    // draws it.
    const Scene scene = scene_of(ui);
    EXPECT_TRUE(partial->draw(scene, transparent).ok());
    EXPECT_TRUE(whole->draw(scene, transparent).ok());
    const auto a = partial->frame_target()->read_pixels();
    const auto b = whole->frame_target()->read_pixels();
    std::size_t differing = 0;
    // A pixel is four bytes compared exactly, with no tolerance; one that is off in several
    // channels counts once.
    for (std::size_t i = 0; i < a.size(); i += 4) differing += std::memcmp(&a[i], &b[i], 4) != 0;
    EXPECT_EQ(differing, 0u) << "pixels that differ from the whole frame";
    // The count is that of the draw just made, which lets the tests check how much was shaded as
    // well as what it looks like.
    return partial->shaded_pixels();
  }

  // Open to the tests, which resize it, draw scenes of their own with it and read its count of
  // copied pixels.
  std::unique_ptr<GlRenderer> partial;
  std::unique_ptr<GlRenderer> whole;

 private:
  static std::unique_ptr<GlRenderer> make(bool partial) {
    auto r = GlRenderer::create(testing_gl::shared_devices(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f));
    EXPECT_TRUE(r.ok());
    auto renderer = std::move(r).value();
    EXPECT_TRUE(renderer->resize(kWidth, kHeight).ok());
    // The one setting in which the two renderers differ.
    renderer->set_partial_repaint(partial);
    return renderer;
  }
  static loom::scene::Quad quad(loom::scene::ScaledBounds b, color::Hsla c, const ContentMask& mask) {
    loom::scene::Quad q;
    q.bounds = b;
    q.content_mask = mask;
    q.fill = loom::style::Background::solid(c);
    return q;
  }
  // The same tile in both renderers' atlases.
  std::array<loom::scene::AtlasTile, 2> glyph(int letter) {
    std::array<loom::scene::AtlasTile, 2> tiles;
    GlRenderer* renderers[] = {partial.get(), whole.get()};
    for (int i = 0; i < 2; ++i) {
      AtlasKey key {AtlasKey::Kind::Glyph, AtlasTextureKind::Monochrome, "letter" + std::to_string(letter)};
      auto built = renderers[i]->atlas()->get_or_insert_with(key, [&]() -> xstd::Result<std::optional<AtlasPixels>> {
        AtlasPixels p;
        p.size = {loom::geometry::DevicePixels {6}, loom::geometry::DevicePixels {9}};
        // The pattern gives coverage of 0 to 240 in steps of 60, which fits a byte. At x 1, y 0,
        // letter 0 gives 37 % 5 = 2, so 120, and letter 1 gives 90 % 5 = 0, so 0: the letters
        // differ from one another.
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < 6; ++x) p.bytes.push_back(std::uint8_t(((x * 37 + y * 11 + letter * 53) % 5) * 60));
        return std::optional(std::move(p));
      });
      tiles[std::size_t(i)] = *built.value();
    }
    // sprite() puts the first renderer's tile into a scene that both draw, so the second atlas
    // must have placed the letter at the same spot.
    EXPECT_EQ(tiles[0], tiles[1]);
    return tiles;
  }
  loom::scene::MonochromeSprite sprite(const std::array<loom::scene::AtlasTile, 2>& tiles, float x, float y,
                                       const ContentMask& mask) const {
    loom::scene::MonochromeSprite s;
    // The size of the bitmap made in glyph(), so the letter is not stretched.
    s.bounds = box(x, y, 6, 9);
    s.content_mask = mask;
    s.color = {0, 0, 0.1f, 1};
    s.tile = tiles[0];
    return s;
  }
  static loom::scene::Path icon(float x, float y, const ContentMask& mask) {
    loom::scene::PathBuilder b;
    b.move_to({px(x), px(y)}).line_to({px(x + 14), px(y + 3)}).line_to({px(x + 5), px(y + 13)}).close();
    loom::scene::Path path = std::move(b).build().value();
    path.fill = loom::style::Background::solid({0.3f, 0.9f, 0.4f, 1});
    path.content_mask = mask;
    return path;
  }

  std::vector<std::array<loom::scene::AtlasTile, 2>> letters;
};

// One window and one Ui run through the whole test, and each count is measured against the frame
// shown just before. Moving, adding or dropping a step changes what the later ones compare with.
TEST(PartialRepaint, EachChangeShadesWhatChangedAndGivesTheWholeFramesPixels) {
  Window window;
  Ui ui;
  // Widened before multiplying; 160 by 120 makes 19200 pixels.
  constexpr std::uint64_t kAll = std::uint64_t(kWidth) * kHeight;
  EXPECT_EQ(window.show(ui), kAll) << "the first frame is drawn whole";
  EXPECT_EQ(window.show(ui), 0u) << "an unchanged frame shades nothing";

  ui.caret = false;
  // The caret stands at x 106, clear of the last letter, which ends at x 98, so its own 20 pixels
  // are all that may be shaded.
  EXPECT_EQ(window.show(ui), 2u * 10u) << "a caret blink shades the caret";
  ui.caret = true;
  EXPECT_EQ(window.show(ui), 2u * 10u);

  struct Step {
    const char* what;
    void (*change)(Ui&);
  };
  // The changes add up: each is made to the Ui the last step left. The icon must move while the
  // menu is open, and the whole-pixel scroll must come before the fractional one.
  const Step steps[] = {
      {"the card's hover colour", [](Ui& u) { u.card_lightness = 0.8f; }},
      {"a word typed", [](Ui& u) { u.words = 4; }},
      {"a word removed", [](Ui& u) { u.words = 2; }},
      {"the link's underline goes", [](Ui& u) { u.link_underlined = false; }},
      {"the badge goes under the card", [](Ui& u) { u.badge_over_card = false; }},
      {"the badge comes back over it", [](Ui& u) { u.badge_over_card = true; }},
      {"a menu opens over everything", [](Ui& u) { u.menu = true; }},
      {"the icon moves under the menu", [](Ui& u) { u.icon_x = 70; }},
      {"the menu closes", [](Ui& u) { u.menu = false; }},
      {"the list scrolls by whole pixels", [](Ui& u) { u.scroll = 7; }},
      {"the list scrolls by a fraction", [](Ui& u) { u.scroll = 9.5f; }},
      {"the card moves", [](Ui& u) { u.card_y = 24.25f; }},
  };
  // Only loose limits here, more than nothing and less than the full 19200, since the exact area
  // depends on how damage is merged; show() still checks each step's pixels.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(ui);
    const std::uint64_t shaded = window.show(ui);
    EXPECT_GT(shaded, 0u);
    EXPECT_LT(shaded, kAll);
  }

  // A scroll by whole pixels copies what stays in view and shades the rows
  // that came into it.
  ui.scroll = 14;
  // Leaves the fractional 9.5 behind, so that the rows stand on whole pixels before the scroll
  // that is measured.
  window.show(ui);
  ui.scroll = 19;
  const std::uint64_t shaded = window.show(ui);
  // Going from 14 to 19 moves the rows up by 5, so 25 of the clip's 30 lines stay in view. The
  // rows are 130 wide in a clip of 140, and only their width is copied.
  EXPECT_EQ(window.partial->copied_pixels(), 130u * 25u) << "the rows that stay in view, moved";
  // The five new lines at the bottom hold parts of two rows and the two-pixel gap between them;
  // the gap is counted, the margins beside the rows are not.
  EXPECT_EQ(shaded, 130u * 5u) << "the rows' part of the strip that came into view (the window's colour stays)";

  // A card that slides by whole pixels over a still background is copied
  // too, and what it uncovers shaded.
  ui.card_y = 12;
  // Takes the card from the fractional 24.25 to a whole position first, so the next move is by
  // exactly 4 pixels.
  window.show(ui);
  ui.card_y = 16;
  const std::uint64_t slid = window.show(ui);
  EXPECT_GT(window.partial->copied_pixels(), 0u);
  // Shading the card anew would take some 5000 pixels; staying under 2500 shows that most of it
  // was copied.
  EXPECT_LT(slid, 100u * 50u / 2);
  // The scene is the same as before and only the transparent flag differs, so this count comes
  // from the flag alone, here and when it is turned back.
  EXPECT_EQ(window.show(ui, true), kAll) << "a change of background is drawn whole";
  EXPECT_EQ(window.show(ui, true), 0u);
  EXPECT_EQ(window.show(ui, false), kAll);
}

// Rows of fills laid out from the frame (a gradient's grain, slashes) or
// from the row (a solid colour), scrolled by whole pixels: copied where
// the copy shows the same pixels, drawn anew where it would not.
TEST(PartialRepaint, ScrolledRowsOfEveryFillGiveTheWholeFramesPixels) {
  auto make = [](bool partial) {
    auto r = GlRenderer::create(testing_gl::shared_devices(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f));
    EXPECT_TRUE(r.ok());
    auto renderer = std::move(r).value();
    EXPECT_TRUE(renderer->resize(200, 200).ok());
    renderer->set_partial_repaint(partial);
    return renderer;
  };
  loom::style::LinearGradient gradient;
  gradient.angle = 90;
  gradient.stop_count = 2;
  gradient.color_stops[0] = {0, {0.6f, 0.5f, 0.3f, 1}};
  gradient.color_stops[1] = {1, {0.1f, 0.5f, 0.7f, 1}};
  const loom::style::Background clear = loom::style::Background::solid({0, 0, 0, 0});
  const struct {
    const char* what;
    loom::style::Background fill;
    float height;
    // A rounded border of half alpha: its edge pixels blend to exact
    // halves, which any rounding apart of a moved copy would show.
    bool half_clear_border;
    // Whether any of the scrolls may be done by copying; the pixels must match either way.
    bool copies;
  } fills[] = {
      {"solid", loom::style::Background::solid({0.3f, 0.6f, 0.4f, 1}), 20, false, true},
      {"linear gradient", loom::style::Background::linear(gradient), 20, false, false},
      {"slashes", loom::style::Background::slash({0.3f, 0.6f, 0.4f, 1}, 3), 20, false, false},
      {"half clear border", clear, 20, true, true},
      {"half clear border ending between rows", clear, 19.6f, true, false},
  };
  for (const auto& f : fills) {
    SCOPED_TRACE(f.what);
    // New renderers for each fill, so that no frame of the fill before is kept and compared with.
    auto partial = make(true);
    auto whole = make(false);
    std::uint64_t copied = 0;
    // Each step is a whole number of pixels, 3 to 13, and shorter than the 24 from one row to the
    // next.
    for (float scroll : {0.0f, 3.0f, 6.0f, 9.0f, 17.0f, 30.0f, 43.0f, 51.0f}) {
      Scene scene;
      // Reaches 10 pixels past the frame on each side, so the background's own edges never show.
      const auto all = ContentMask::from_bounds(box(-10, -10, 220, 220));
      loom::scene::Quad back;
      back.bounds = box(-10, -10, 220, 220);
      back.content_mask = all;
      back.fill = loom::style::Background::solid({0, 0, 0.97f, 1});
      scene.insert_primitive(back);
      const auto list = ContentMask::from_bounds(box(10, 10, 180, 180));
      // The last row starts at 946, or 895 at the furthest scroll, far below the clip's end at
      // 190, so the list never runs out.
      for (int row = 0; row < 40; ++row) {
        loom::scene::Quad q;
        // Tops stay on whole pixels at each scroll, but a height of 19.6 ends between them: row 1
        // scrolled by 3 runs from 31 to 50.6.
        q.bounds = box(20, 10 + float(row) * 24 - scroll, 160, f.height);
        q.content_mask = list;
        q.fill = f.fill;
        if (f.half_clear_border) {
          q.corner_radii = loom::scene::ScaledCorners::all(px(8));
          q.border_widths = loom::scene::ScaledEdges::all(px(1));
          q.border_color = {0.6f, 0.08f, 0.28f, 0.5f};
        }
        scene.insert_primitive(q);
      }
      scene.finish();
      ASSERT_TRUE(partial->draw(scene, false).ok());
      ASSERT_TRUE(whole->draw(scene, false).ok());
      copied += partial->copied_pixels();
      const auto a = partial->frame_target()->read_pixels();
      const auto b = whole->frame_target()->read_pixels();
      std::size_t differing = 0;
      for (std::size_t i = 0; i < a.size(); i += 4) differing += std::memcmp(&a[i], &b[i], 4) != 0;
      EXPECT_EQ(differing, 0u) << "scrolled by " << scroll;
    }
    // Checked both ways: a fill that can be copied must have been at least once, and one that
    // cannot must never have been.
    EXPECT_EQ(copied > 0, f.copies);
  }
}

// Bounds far past any frame, or made infinite by a transformation, are
// cut to the frame, never cast out of range.
TEST(PartialRepaint, HugeAndInfiniteBoundsAreCutToTheFrame) {
  Window window;
  loom::scene::Quad huge;
  // Reaches from -3e9 to 3e9, past what a 32-bit integer holds on either side.
  huge.bounds = box(-3e9f, -3e9f, 6e9f, 6e9f);
  huge.content_mask = ContentMask::from_bounds(box(0, 0, kWidth, kHeight));
  huge.fill = loom::style::Background::solid({0, 0, 0.5f, 1});
  loom::scene::Quad stretched = huge;
  stretched.bounds = box(10, 10, 10, 10);
  // 3e38 still fits a float, whose limit is about 3.4e38, but ten times that does not, so the
  // combined scale becomes infinite.
  stretched.transformation = loom::scene::Transformation::identity().scale(3e38f, 3e38f).scale(10, 10);
  for (const auto& quad : {huge, stretched}) {
    Scene scene;
    scene.insert_primitive(quad);
    scene.finish();
    EXPECT_TRUE(window.partial->draw(scene, false).ok());
    // Drawn again so that the extents also pass through the comparison with a kept frame. Only
    // success is checked, not the pixels.
    EXPECT_TRUE(window.partial->draw(scene, false).ok());
  }
}

TEST(PartialRepaint, ANewSizeIsDrawnWhole) {
  Window window;
  Ui ui;
  window.show(ui);
  ASSERT_TRUE(window.partial->resize(kWidth, kHeight + 1).ok());
  const Scene scene = window.scene_of(ui);
  ASSERT_TRUE(window.partial->draw(scene, false).ok());
  // The scene is the one already shown, so the new height alone makes it shade all 160 by 121
  // pixels, 19360.
  EXPECT_EQ(window.partial->shaded_pixels(), std::uint64_t(kWidth) * (kHeight + 1));
}

DigestItem item(std::uint64_t hash, DeviceRect extent) { return {hash, extent}; }

// The rectangles damaged between two item lists, merged into one frame.
std::vector<DeviceRect> changes(std::vector<DigestItem> before, std::vector<DigestItem> after) {
  DamageRegion damage;
  add_changes(before, after, damage);
  // The frame holds all the test's rectangles and up to 8 may be returned, so neither the cut nor
  // the limit alters the result.
  return damage.merged({0, 0, 1000, 1000}, 8);
}

TEST(FrameChanges, OnlyWhatIsAddedRemovedChangedOrReorderedIsDamaged) {
  // The rectangles lie 90 pixels apart, so none is merged with its neighbour for being close.
  const DeviceRect a {0, 0, 10, 10}, b {100, 0, 110, 10}, c {200, 0, 210, 10}, d {300, 0, 310, 10};
  using Rects = std::vector<DeviceRect>;
  EXPECT_EQ(changes({item(1, a), item(2, b)}, {item(1, a), item(2, b)}), Rects {});
  EXPECT_EQ(changes({item(1, a), item(2, b), item(3, c)}, {item(1, a), item(4, b), item(3, c)}), Rects {b})
      << "a record drawn otherwise in the same place";
  EXPECT_EQ(changes({item(1, a), item(3, c)}, {item(1, a), item(2, b), item(3, c)}), Rects {b}) << "one inserted";
  EXPECT_EQ(changes({item(1, a), item(2, b), item(3, c)}, {item(1, a), item(3, c)}), Rects {b}) << "one removed";
  // The same two records in the same place, but the other one is now on top, so order alone is
  // damage.
  EXPECT_EQ(changes({item(1, a), item(2, a)}, {item(2, a), item(1, a)}), Rects {a}) << "two swapped";
  EXPECT_EQ(changes({item(7, a), item(7, a), item(5, d)}, {item(7, a), item(5, d)}), Rects {a})
      << "one of two alike gone";
  const auto swapped = changes({item(1, a), item(2, b), item(3, c), item(4, d)},
                               {item(2, b), item(1, a), item(3, c), item(4, d)});
  // Either record can be taken as the one that stayed in order, and the test does not fix which.
  EXPECT_TRUE(swapped == Rects {a} || swapped == Rects {b}) << "of two swapped apart, one is damaged";
}

TEST(DamageRegion, RectanglesMergeWhenClosePassesAreFewAndMostOfTheFrameIsTheFrame) {
  const DeviceRect frame {0, 0, 1000, 1000};
  DamageRegion apart;
  apart.add({0, 0, 2, 20});
  apart.add({900, 900, 910, 902});
  EXPECT_EQ(apart.merged(frame, 4).size(), 2u) << "a caret and a far glyph stay apart";

  DamageRegion near;
  near.add({0, 0, 10, 10});
  near.add({12, 0, 22, 10});
  // The gap is two pixels wide, so one rectangle covers 220 pixels where the two cover 200.
  EXPECT_EQ(near.merged(frame, 4), (std::vector<DeviceRect> {{0, 0, 22, 10}}));

  DamageRegion many;
  // Scattered 3 by 3 squares: the 11th step, for example, starts at x 77 and y 671. With starts
  // below 990 they all lie inside the frame, so none is cut.
  for (int i = 0; i < 300; ++i) many.add({(i * 97) % 990, (i * 61) % 990, (i * 97) % 990 + 3, (i * 61) % 990 + 3});
  const auto merged = many.merged(frame, 4);
  EXPECT_LE(merged.size(), 4u);
  for (int i = 0; i < 300; ++i) {
    const DeviceRect r {(i * 97) % 990, (i * 61) % 990, (i * 97) % 990 + 3, (i * 61) % 990 + 3};
    bool covered = false;
    // Each square must lie inside a single merged rectangle, not just be covered by several
    // together.
    for (const auto& m : merged) covered = covered || m.contains(r);
    EXPECT_TRUE(covered) << i;
  }

  // The first covers 70 percent of the frame. The second, cut to the frame, adds a strip 10 high,
  // and at 71 percent the answer is the frame itself.
  DamageRegion most;
  most.add({0, 0, 1000, 700});
  most.add({-50, 990, 2000, 1200});
  EXPECT_EQ(most.merged(frame, 4), (std::vector<DeviceRect> {frame}));
}

}  // namespace
}  // namespace loom_linux::renderer
