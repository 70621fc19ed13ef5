/*
 * Draws markdown replies with the kit's rich text in a headless window and checks the painted
 * scene: tables, headings, quotes, images, code blocks and formulas. The window fixture installs
 * the Theme, the syntax manager and the formula manager as app globals before anything is drawn.
 * Tests then show a source and search the scene by border pattern and by colours read from that
 * same Theme. Several tests change the Theme or the source between frames and compare with a
 * window that was drawn only in the final state, or count parser log records, to check what is
 * kept from frame to frame. A few call the style functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "headless/tests/kit_scene.h"
#include "headless/tests/rich_text_window.h"
#include "xmath/tests/formula_scene.h"
#include "xmath/tests/shared_manager.h"
#include "xmath/typst_element.h"
#include "headless/tests/scene_lines.h"
#include "headless/tests/tall_reply.h"
#include "loom/tests/image_fixtures.h"
#include "loom/components/scroll_handle.h"
#include "loom/text/span.h"
#include "radicle/components/rich_text/rich_text.h"
#include "radicle/components/rich_text/rich_text_component.h"
#include "syntax/syntax_manager.h"
#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace radicle::components::rich_text {
namespace {

using color::Hsla;
using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;
using Bounds = loom::geometry::Bounds<loom::geometry::Pixels>;


// Built on first use and then shared by all windows of the process, so the grammars and the theme
// are not set up again for each test.
const syntax::SyntaxManager& syntax_manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

// The colours a case is stated in, read from the Theme's scales.
struct Colors {
  Hsla gray2, gray3, accent_a5, accent_a6, accent_a11, muted_a2, muted_a5, muted_a11;
  // Copies the colours at the moment of construction. After a mode switch an old instance still
  // holds the old colours, so a new one has to be made.
  explicit Colors(const theme::Theme& t) {
    const auto& gray = theme::gray_scale(t.scales);
    const auto& accent = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary);
    const auto& muted = theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Muted);
    gray2 = gray.step(2);
    gray3 = gray.step(3);
    accent_a5 = accent.alpha_step(5);
    accent_a6 = accent.alpha_step(6);
    accent_a11 = accent.alpha_step(11);
    muted_a2 = muted.alpha_step(2);
    muted_a5 = muted.alpha_step(5);
    muted_a11 = muted.alpha_step(11);
  }
};

// A rich text window holding a Theme in the given mode and the syntax
// manager the code blocks highlight with.
struct KitRichTextWindow {
  headless::tests::RichTextWindow w;
  // All three globals are set before the first draw. The kit's rich text stops the process when
  // the Theme is missing, as the death test at the end shows.
  explicit KitRichTextWindow(bool dark) {
    w.update([&](Window&, App& app) {
      theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
      // The mode is changed before the Theme is moved into the app; the local object must not be
      // used afterwards.
      t.change_mode(dark);
      app.set_global(std::move(t));
      app.set_global(syntax_manager());
      app.set_global(xmath::tests::shared_manager());
    });
  }
  // The pointer is carried out of the update callback and refers to the app's own Theme, so a
  // later read sees a mode switch.
  const theme::Theme& theme() {
    const theme::Theme* t = nullptr;
    w.update([&](Window&, App& app) { t = &app.global<theme::Theme>(); });
    return *t;
  }
  // The Radicle rich text of `source` in a column `width` wide.
  void show(std::string source, float width = 600) {
    // The source is moved into the draw callback, because later frames run the callback again
    // after this function has returned.
    w.draw([source = std::move(source), width](Window&, App&) {
      return headless::tests::column(width, RichText(ElementId::name("reply"), xstd::SharedString(source)).into_element());
    });
    // Images arrive from the background executor and redraw on arrival.
    for (int i = 0; i < 3; ++i) {
      w.cx.run_until_parked();
      w.frame();
    }
  }
  // Draws `source` again in the same element.
  void redraw(std::string source) { show(std::move(source)); }
  // The kit's builders with the boxes they make recorded by name.
  void show_named(std::string source, float font_size = 16) {
    // Uses the headless rich text with the kit's builders, so the boxes can be tagged on the way
    // out without changing how they look.
    w.draw([source = std::move(source), font_size](Window&, App& app) {
      auto b = radicle_rich_text_builders(app.global<theme::Theme>(), font_size);
      auto heading = b.heading;
      // The original builder is copied first and then called from its replacement. The level
      // counts from zero, so the first heading is recorded as `h1`.
      b.heading = [heading](hrt::HeadingLevel level) {
        auto d = heading(level);
        d.interactivity.bounds_name = "h" + std::to_string(static_cast<int>(level) + 1);
        return d;
      };
      auto quote = b.blockquote;
      b.blockquote = [quote] {
        auto d = quote();
        d.interactivity.bounds_name = "quote";
        return d;
      };
      return headless::tests::column(
          600, hrt::RichText(ElementId::name("reply"), xstd::SharedString(source)).builders(std::move(b)).into_element());
    });
  }
  const loom::scene::Scene& scene() { return w.platform_window().last_scene(); }
  // Copies the bounds out of the rendered frame, so the result outlives the next one. Gives
  // nullopt when no box of that name was drawn. Boxes that share a name share one entry.
  std::optional<Bounds> named(const std::string& name) {
    std::optional<Bounds> out;
    w.update([&](Window& win, App&) {
      const auto& m = win.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }
};

// Compares widths exactly, in the order top, right, bottom, left. Tests use the pattern to tell a
// table's parts apart.
bool borders(const loom::scene::Quad& q, float top, float right, float bottom, float left) {
  return q.border_widths.top.value == top && q.border_widths.right.value == right &&
         q.border_widths.bottom.value == bottom && q.border_widths.left.value == left;
}

// One head row and three body rows, with the columns unaligned, centred and right-aligned. The
// ruled row and cell counts in the tests come from this shape.
const char* kTable =
    "| a | b | c |\n"
    "|---|:-:|--:|\n"
    "| 1 | 2 | 3 |\n"
    "| 4 | 5 | 6 |\n"
    "| 7 | 8 | 9 |\n";

// Rules are found by pattern: a frame has four borders, a row only a bottom one, a cell only a
// right one. The head is looked up first because its bounds are needed to tell its rule from those
// of the body rows.
TEST(RadicleRichTextTest, TablesRuleEveryRowButTheLastAndEveryCellButTheLastColumn) {
  for (const bool dark : { false, true }) {
    const std::string mode = dark ? "dark" : "light";
    KitRichTextWindow k(dark);
    const Colors c(k.theme());
    k.show(std::string("Intro\n\n") + kTable);
    const loom::scene::Quad* table = nullptr;
    const loom::scene::Quad* head = nullptr;
    std::vector<const loom::scene::Quad*> rows, cells;
    // A box paints its background and its border as two quads.
    for (const auto& q : k.scene().quads()) {
      // The head is the borderless quad in gray step 2. If several match, the last one painted is
      // kept.
      if (borders(q, 0, 0, 0, 0) && q.fill.color == c.gray2) head = &q;
    }
    ASSERT_NE(head, nullptr) << mode;
    bool head_ruled = false;
    for (const auto& q : k.scene().quads()) {
      if (q.border_color != c.gray3) continue;
      if (borders(q, 1, 1, 1, 1)) table = &q;
      // The head's rule is a second quad with the same bounds as its background; the same pattern
      // elsewhere belongs to a body row.
      if (borders(q, 0, 0, 1, 0) && q.bounds == head->bounds) head_ruled = true;
      if (borders(q, 0, 0, 1, 0) && q.bounds != head->bounds) rows.push_back(&q);
      if (borders(q, 0, 1, 0, 0)) cells.push_back(&q);
    }
    EXPECT_TRUE(head_ruled) << mode;
    ASSERT_NE(table, nullptr) << mode;
    // A quarter of the 16 px font size, so 4 px.
    EXPECT_FLOAT_EQ(table->corner_radii.top_left.value, 0.25f * 16) << mode;
    EXPECT_FLOAT_EQ(table->corner_radii.bottom_right.value, 0.25f * 16) << mode;
    EXPECT_FLOAT_EQ(table->bounds.size.width.value, 600) << mode;
    // Three body rows: the first two ruled.
    ASSERT_EQ(rows.size(), 2u) << mode;
    EXPECT_LT(head->bounds.origin.y.value, rows[0]->bounds.origin.y.value) << mode;
    // Four rows of three cells: the first two of each ruled, each column's
    // cells one above the other, the same width.
    ASSERT_EQ(cells.size(), 8u) << mode;
    // Groups the cells by their exact left edge. Cells of one column must line up to the bit,
    // otherwise the map gets more than two keys.
    std::map<float, std::vector<const loom::scene::Quad*>> columns;
    for (const auto* cell : cells) columns[cell->bounds.origin.x.value].push_back(cell);
    ASSERT_EQ(columns.size(), 2u) << mode;
    for (const auto& [x, column] : columns) {
      EXPECT_EQ(column.size(), 4u) << mode;
      for (const auto* cell : column) EXPECT_EQ(cell->bounds.size.width.value, column.front()->bounds.size.width.value) << mode;
    }
  }
}

// A column of long words takes the room the short columns leave: no word is
// cut, and its rows stay one line high, as the head is.
TEST(RadicleRichTextTest, AColumnOfLongWordsWidensAndCutsNoWord) {
  KitRichTextWindow k(false);
  const Colors c(k.theme());
  // Only the first of the two body rows has a rule, since the last row is left without one. That
  // makes the ruled row found below the one with the long words.
  k.show("| # | a | b | c | Word |\n|---|---|---|---|---|\n| 1 | 2 | 3 | 4 | Pneumonoultramicroscopic everywhere |\n"
         "| 5 | 6 | 7 | 8 | x |\n");
  const loom::scene::Quad* head = nullptr;
  for (const auto& q : k.scene().quads()) {
    if (borders(q, 0, 0, 0, 0) && q.fill.color == c.gray2) head = &q;
  }
  ASSERT_NE(head, nullptr);
  const loom::scene::Quad* first_row = nullptr;
  for (const auto& q : k.scene().quads()) {
    if (q.border_color == c.gray3 && borders(q, 0, 0, 1, 0) && q.bounds != head->bounds) first_row = &q;
  }
  ASSERT_NE(first_row, nullptr);
  std::vector<const loom::scene::Quad*> cells;
  for (const auto& q : k.scene().quads()) {
    // Restricts the search to cells that start at the row's own top, which leaves out those of the
    // head and the last row.
    if (q.border_color == c.gray3 && borders(q, 0, 1, 0, 0) && q.bounds.origin.y == first_row->bounds.origin.y) {
      cells.push_back(&q);
    }
  }
  // Five columns give four ruled cells, as the last column has no rule.
  EXPECT_EQ(cells.size(), 4u);
  // The head is one line high, so equal heights mean that the long words did not wrap.
  EXPECT_FLOAT_EQ(first_row->bounds.size.height.value, head->bounds.size.height.value) << "one line";
  float ruled = 0;
  for (const auto* cell : cells) ruled += cell->bounds.size.width.value;
  // Two pixels go to the frame's left and right borders, which leaves 598; the four short columns
  // together must stay under 299.
  EXPECT_LT(ruled, (600 - 2) / 2) << "the four short columns leave the last most of the row";
}

// A column's widest word sets its least width: beside a column of a long
// sentence that takes what room is left, the long word stays on one line.
TEST(RadicleRichTextTest, AWordLongerThanItsColumnsShareOfTheRowStaysWhole) {
  KitRichTextWindow k(false);
  const Colors c(k.theme());
  std::string sentence;
  // The sentence has 30 × 17 = 510 characters, far more than fits on one line, so its column
  // competes for all the room there is.
  for (int i = 0; i < 30; ++i) sentence += "many short words ";
  k.show("| Word | Sentence |\n|---|---|\n| Pneumonoultramicroscopic | " + sentence + "|\n");
  const loom::scene::Quad* cell = nullptr;
  for (const auto& q : k.scene().quads()) {
    if (q.border_color != c.gray3 || !borders(q, 0, 1, 0, 0)) continue;
    // Both the head and the body row have a ruled first cell. Keeping the lower of the two picks
    // the body's.
    if (!cell || q.bounds.origin.y.value > cell->bounds.origin.y.value) cell = &q;
  }
  ASSERT_NE(cell, nullptr) << "the body row's first cell";
  // On one line the glyphs' tops differ by less than half a line.
  std::size_t glyphs = 0;
  float top = std::numeric_limits<float>::max(), bottom_top = 0;
  for (const auto& sprite : k.scene().monochrome_sprites()) {
    const auto& b = sprite.bounds;
    // Only glyphs that start inside the cell are counted, so a part of the word that spilled over
    // would be missing from the count.
    if (!cell->bounds.contains_point(b.origin)) continue;
    ++glyphs;
    top = std::min(top, b.origin.y.value);
    bottom_top = std::max(bottom_top, b.origin.y.value);
    EXPECT_LE(b.origin.x.value + b.size.width.value, cell->bounds.origin.x.value + cell->bounds.size.width.value);
  }
  // One glyph for each of the 24 letters, so the whole word is inside the cell.
  EXPECT_EQ(glyphs, std::string("Pneumonoultramicroscopic").size());
  EXPECT_LT(bottom_top - top, 8) << "one line: the word is not cut";
}

// Calls the cell style directly with a list of four alignments. A column without a stated
// alignment is set to the left, while an index past the list gets no alignment at all.
TEST(RadicleRichTextTest, TableCellsTakeTheirColumnsAlignmentAndLeaveTheWidthToTheTable) {
  using hrt::ColumnAlignment;
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const std::vector<ColumnAlignment> alignments { ColumnAlignment::None, ColumnAlignment::Left, ColumnAlignment::Center,
                                                  ColumnAlignment::Right };
  const struct {
    std::size_t column;
    std::optional<loom::style::TextAlign> align;
    bool ruled;
  } cases[] = { { 0, loom::style::TextAlign::Left, true },
                { 1, loom::style::TextAlign::Left, true },
                { 2, loom::style::TextAlign::Center, true },
                { 3, loom::style::TextAlign::Right, false },
                // Beyond the alignment list: the inherited alignment.
                { 4, std::nullopt, false } };
  for (const auto& c : cases) {
    hrt::TableCellTag cell;
    cell.column_ix = c.column;
    const auto r = radicle_table_cell_style({ cell, alignments }, t);
    EXPECT_EQ(r.text.text_align, c.align) << c.column;
    // The style must leave the width unset, since the table works out the column widths itself.
    EXPECT_FALSE(r.size.width.has_value()) << c.column;
    // Column 3 is the last of the four and has no rule; column 4 lies past the end and has none
    // either.
    EXPECT_EQ(r.border_widths.right.has_value(), c.ruled) << c.column;
    EXPECT_EQ(r.padding.left, loom::geometry::DefiniteLength(loom::geometry::px(8))) << c.column;
  }
}

// The painted heights and the style values are checked separately: one heading per level is drawn
// for its line height, then the style function is asked for size, weight and colour.
TEST(RadicleRichTextTest, HeadingsTakeTheirLevelsSizeInTheAccent) {
  KitRichTextWindow k(false);
  const Colors c(k.theme());
  k.show_named("# One\n\n## Two\n\n### Three\n\n#### Four\n\n##### Five\n\n###### Six\n");
  // One line each: the line height of the size step.
  const float line_heights[] = { 28, 28, 26, 26, 24, 24 };
  for (int level = 1; level <= 6; ++level) {
    const auto b = k.named("h" + std::to_string(level));
    ASSERT_TRUE(b.has_value()) << level;
    EXPECT_FLOAT_EQ(b->size.height.value, line_heights[level - 1]) << level;
  }
  const float font_sizes[] = { 20, 20, 18, 18, 16, 16 };
  for (int level = 1; level <= 6; ++level) {
    loom::style::StyleRefinement r;
    // The enum counts from zero, hence level - 1. Levels share their values in pairs: 20, 18 and
    // 16 px.
    radicle_typography_style(r, radicle_heading_typography(static_cast<hrt::HeadingLevel>(level - 1)), 16, k.theme());
    EXPECT_EQ(r.text.font_size, loom::geometry::AbsoluteLength(loom::geometry::px(font_sizes[level - 1]))) << level;
    EXPECT_EQ(r.text.font_weight, loom::style::FontWeight { 700 }) << level;
    EXPECT_EQ(r.text.color, c.accent_a11) << level;
  }
}

// The finite cases fit a border of a quarter of the font size, at least 4, and a padding of half
// of it, held between 12 and 24. A font of 32 gives 8 and 16; a font of 80 gives 20 and 40, which
// is cut to 24; a font of 12 gives 3 and 6, which are raised to 4 and 12.
TEST(RadicleRichTextTest, BlockquotesMeasureTheirBorderAndPaddingByTheFontSize) {
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float font;
    float border, padding;
  } cases[] = { { 12, 4, 12 }, { 16, 4, 12 }, { 32, 8, 16 }, { 80, 20, 24 }, { nan, nan, 24 }, { -nan, 4, 12 } };
  // The two NaN cases differ only in sign. They fit an ordering that puts a positive NaN above all
  // numbers and a negative one below them: the first keeps a NaN border and takes the upper
  // padding limit, the second takes both lower limits.
  for (const auto& c : cases) {
    loom::style::StyleRefinement r;
    radicle_typography_style(r, radicle_blockquote_typography(), c.font, t);
    ASSERT_TRUE(r.border_widths.left.has_value());
    // NaN is not equal to itself, so a comparison of floats would fail here even for the right
    // result.
    if (std::isnan(c.border)) {
      EXPECT_TRUE(std::isnan(r.border_widths.left->value)) << c.font;
    } else {
      EXPECT_FLOAT_EQ(r.border_widths.left->value, c.border) << c.font;
    }
    EXPECT_EQ(r.padding.left, loom::geometry::DefiniteLength(loom::geometry::px(c.padding))) << c.font;
    // The quote takes measures from the font size but does not set it, so its text keeps the
    // inherited size.
    EXPECT_FALSE(r.text.font_size.has_value());
  }
  // Painted: the left rule in accent a6 on a 12 px text.
  KitRichTextWindow k(true);
  const Colors c(k.theme());
  k.show_named("> quoted words\n", 12);
  const auto quote = k.named("quote");
  ASSERT_TRUE(quote.has_value());
  bool found = false;
  for (const auto& q : k.scene().quads()) {
    // The left rule is accepted only on the quad whose bounds equal the recorded box, so no other
    // left border can satisfy the test.
    if (q.bounds == *quote && borders(q, 0, 0, 0, 4)) {
      found = true;
      EXPECT_EQ(q.border_color, c.accent_a6);
    }
  }
  EXPECT_TRUE(found);
}

// A 40 × 20 PNG in a folder of the test's own.
struct ImageFile {
  // The picture is read from disk while a window draws, so the ImageFile has to outlive the
  // windows that show it.
  testing_support::TempDir dir;
  std::string url;
  ImageFile() {
    const auto png = loom::tests::png_file(loom::tests::rgba_picture(40, 20, true), 40, 20);
    const auto path = dir / "picture.png";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its URL is used.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // The path follows the two slashes directly, so an absolute path that starts with a slash
    // gives three in a row.
    url = "file://" + path.string();
  }
};

// Sixty percent of the column, held between two limits: 600 gives 360, 250 gives 150 and is raised
// to 200, 1000 gives 600 and is cut to 400.
TEST(RadicleRichTextTest, ImagesFromFileUrlsAreSixtyPercentWideWithin200And400Pixels) {
  ImageFile file;
  const struct {
    float column, width;
  } cases[] = { { 600, 360 }, { 250, 200 }, { 1000, 400 } };
  for (const auto& c : cases) {
    KitRichTextWindow k(false);
    k.show("![picture](" + file.url + ")\n", c.column);
    const auto& sprites = k.scene().polychrome_sprites();
    // Images are the only polychrome sprites expected here, so the first one is the picture.
    ASSERT_EQ(sprites.size(), 1u) << c.column;
    EXPECT_FLOAT_EQ(sprites[0].bounds.size.width.value, c.width) << c.column;
    // The picture's 2:1 aspect.
    EXPECT_FLOAT_EQ(sprites[0].bounds.size.height.value, c.width / 2) << c.column;
    const float radius = k.theme().radius_step3(theme::RadiusKind::ThemeDefault, 0);
    EXPECT_FLOAT_EQ(sprites[0].corner_radii.top_left.value, radius) << c.column;
  }
}

// Two ways to fail: a path that does not exist and a file URL that names a host. Neither may paint
// a sprite or take the paragraphs around it away.
TEST(RadicleRichTextTest, AnUnreadableImageShowsNothingAndTheTextStays) {
  KitRichTextWindow k(false);
  k.show("Before\n\n![gone](file:///nonexistent/picture.png)\n\n![far](file://example.com/x.png)\n\nAfter\n");
  EXPECT_TRUE(k.scene().polychrome_sprites().empty());
  // Both paragraphs' glyphs.
  EXPECT_GE(k.scene().monochrome_sprites().size(), std::string("BeforeAfter").size());
}

// Puts one of each kind of block into a single source. The table text ends with a newline, so the
// one before the list leaves a blank line that ends the table.
std::string reply(const std::string& image_url) {
  return std::string("# Answer\n\n") + "Some **words** with `code` and a [link](https://example.com).\n\n" + kTable +
         "\n- one\n- two\n\n" + "```rust\nfn main() {}\n```\n\n" + "![picture](" + image_url + ")\n";
}

// The code block's frame is found first, through its inset ring, and its header and body are then
// searched for relative to the frame.
TEST(RadicleRichTextTest, AReplyPaintsItsTableCodeBlockAndImageInBothModes) {
  ImageFile file;
  for (const bool dark : { false, true }) {
    const std::string mode = dark ? "dark" : "light";
    KitRichTextWindow k(dark);
    const Colors c(k.theme());
    k.show(reply(file.url));
    // The table's frame and its head.
    std::size_t table_frames = 0, heads = 0;
    for (const auto& q : k.scene().quads()) {
      // Adds each comparison as 0 or 1, so a second table frame or head would show up in the
      // count.
      table_frames += borders(q, 1, 1, 1, 1) && q.border_color == c.gray3;
      heads += borders(q, 0, 0, 0, 0) && q.fill.color == c.gray2;
    }
    EXPECT_EQ(table_frames, 1u) << mode;
    EXPECT_EQ(heads, 1u) << mode;
    // The image, 60 % of 600 px.
    ASSERT_EQ(k.scene().polychrome_sprites().size(), 1u) << mode;
    EXPECT_FLOAT_EQ(k.scene().polychrome_sprites()[0].bounds.size.width.value, 360) << mode;
    // The frame: one inset ring in accent a5 of the block's role (Muted).
    const loom::scene::Shadow* ring = nullptr;
    for (const auto& s : k.scene().shadows()) {
      // The inset flag separates the ring from shadows cast outside a box.
      if (s.inset && s.color == c.muted_a5) ring = &s;
    }
    ASSERT_NE(ring, nullptr) << mode;
    const Bounds frame = ring->element_bounds;
    EXPECT_FLOAT_EQ(frame.size.width.value, 600) << mode;
    const float radius = k.theme().radius_step3(theme::RadiusKind::Medium, 0);
    const loom::scene::Quad* header = nullptr;
    const loom::scene::Quad* body = nullptr;
    for (const auto& q : k.scene().quads()) {
      // The table is 600 px wide as well, so the width alone does not single out the code block.
      // The header is told apart by the colour of its rule, the body by starting below the top of
      // the frame.
      if (q.bounds.origin.x != frame.origin.x || q.bounds.size.width != frame.size.width) continue;
      if (borders(q, 0, 0, 1, 0) && q.border_color == c.muted_a5) header = &q;
      if (q.bounds.origin.y.value > frame.origin.y.value && borders(q, 0, 0, 0, 0)) body = &q;
    }
    ASSERT_NE(header, nullptr) << mode;
    EXPECT_EQ(header->bounds.origin, frame.origin) << mode;
    // Header and body each round only their outer corners, so together they look like one rounded
    // box.
    EXPECT_FLOAT_EQ(header->corner_radii.top_left.value, radius) << mode;
    EXPECT_FLOAT_EQ(header->corner_radii.bottom_left.value, 0) << mode;
    ASSERT_NE(body, nullptr) << mode;
    EXPECT_FLOAT_EQ(body->corner_radii.bottom_right.value, radius) << mode;
    EXPECT_FLOAT_EQ(body->corner_radii.top_right.value, 0) << mode;
    // The built-in code themes set no background: the kit's tint shows.
    EXPECT_FALSE(syntax_manager().theme.background.has_value());
    EXPECT_EQ(body->fill.color, c.muted_a2) << mode;
    // The body must end exactly where the frame does, with no gap at the bottom.
    EXPECT_FLOAT_EQ(body->bounds.origin.y.value + body->bounds.size.height.value,
                    frame.origin.y.value + frame.size.height.value)
        << mode;
    // The icon is recorded under its asset path, which serves as its name in the frame.
    const auto copy = k.named("radix-icons/copy.svg");
    ASSERT_TRUE(copy.has_value()) << mode;
    // Checks only that the icon lies in the right half of the frame, so small changes in spacing
    // do not matter.
    EXPECT_GT(copy->origin.x.value, frame.origin.x.value + frame.size.width.value / 2) << mode;
  }
}

// The button is found through its icon, and the pointer aims at the icon's centre.
TEST(RadicleRichTextTest, TheCopyButtonPointsAndCopiesTheBlocksTextAsOneEntry) {
  KitRichTextWindow k(false);
  k.show("Text\n\n```python\nprint(1)\nprint(2)\n```\n");
  const auto copy = k.named("radix-icons/copy.svg");
  ASSERT_TRUE(copy.has_value());
  const float x = copy->origin.x.value + copy->size.width.value / 2;
  const float y = copy->origin.y.value + copy->size.height.value / 2;
  k.w.move_to(x, y);
  // A frame is run after the move so that the cursor for the new pointer position is in place
  // before it is read.
  k.w.frame();
  EXPECT_EQ(k.w.platform().cursor_style(), static_cast<std::uint8_t>(loom::style::CursorStyle::PointingHand));
  k.w.click(x, y);
  const auto item = k.w.platform().read_clipboard();
  ASSERT_TRUE(item.has_value());
  // The two lines come back joined by a newline, with none at the end, in one text entry even
  // though highlighting splits the code into runs.
  EXPECT_EQ(*item, loom::platform::ClipboardItem::text("print(1)\nprint(2)"));
}

// Guards against buttons that share state: the two blocks have the same shape and differ only in
// their text.
TEST(RadicleRichTextTest, EachCopyButtonCopiesItsOwnBlock) {
  KitRichTextWindow k(false);
  const Colors c(k.theme());
  k.show("```\nfirst\n```\n\n```\nsecond\n```\n");
  std::vector<Bounds> frames;
  for (const auto& sh : k.scene().shadows()) {
    if (sh.inset && sh.color == c.muted_a5) frames.push_back(sh.element_bounds);
  }
  ASSERT_EQ(frames.size(), 2u);
  // Bounds are recorded by name: the one kept is the last block's.
  const auto icon = k.named("radix-icons/copy.svg");
  ASSERT_TRUE(icon.has_value());
  // The distance from the last frame's origin to its icon's centre. Both blocks are laid out
  // alike, so the same distance from the first frame's origin finds the first button.
  const float dx = icon->origin.x.value - frames[1].origin.x.value + icon->size.width.value / 2;
  const float dy = icon->origin.y.value - frames[1].origin.y.value + icon->size.height.value / 2;
  const char* texts[] = { "first", "second" };
  // The second pass goes back to the first block after the second was copied, so a button that
  // works only once, or a clipboard that keeps its old text, is caught.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < 2; ++i) {
      const float x = frames[i].origin.x.value + dx;
      const float y = frames[i].origin.y.value + dy;
      k.w.move_to(x, y);
      k.w.frame();
      k.w.click(x, y);
      const auto item = k.w.platform().read_clipboard();
      ASSERT_TRUE(item.has_value() && item->entries.size() == 1) << i;
      const auto* entry = std::get_if<loom::platform::ClipboardString>(&item->entries[0]);
      ASSERT_NE(entry, nullptr) << i;
      EXPECT_EQ(entry->text, texts[i]) << "block " << i << " pass " << pass;
    }
  }
}

// Builds the elements without drawing them and looks inside: each builder must return a div that
// holds a single formula element.
TEST(RadicleRichTextTest, FormulasAreTypesetInlineInAPlainBoxAndCentredOnTheirOwnLine) {
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const auto b = radicle_rich_text_builders(t, 16);
  ASSERT_TRUE(b.inline_math && b.display_math);
  // Iterates over pointers so that the loop can tell by address which of the two builders it is
  // on.
  for (const auto* build : {&b.inline_math, &b.display_math}) {
    auto element = (*build)("x^2");
    auto* div = element.downcast<loom::components::Div>();
    ASSERT_NE(div, nullptr);
    ASSERT_EQ(div->children.size(), 1u);
    auto* formula = div->children[0].downcast<xmath::TypstElement>();
    ASSERT_NE(formula, nullptr);
    const bool display = build == &b.display_math;
    // The display builder puts a \displaystyle command in front of the source; the inline builder
    // passes the source through unchanged.
    EXPECT_EQ(formula->latex(), display ? "\\displaystyle x^2" : "x^2");
    // Written as an equality of two booleans, so it also fails when the inline formula is centred.
    EXPECT_EQ(div->interactivity.base_style->justify_content == loom::style::AlignContent::Center, display);
    // No text background, so the formula does not look like inline code.
    EXPECT_FALSE(div->interactivity.base_style->text.background_color.has_value());
  }
}

// The source mixes inline and display formulas. All their paths must share the text's colour, in
// dark mode too.
TEST(RadicleRichTextTest, AReplysFormulasPaintAsPathsInTheTextColourInBothModes) {
  for (const bool dark : {false, true}) {
    KitRichTextWindow k(dark);
    k.show("The roots of $ax^2 + bx + c = 0$ are\n\n$$x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}$$\n\nfor $a \\neq 0$.");
    const auto& scene = k.scene();
    // A lower bound on the painted paths, so that the colour loop below cannot pass on an empty or
    // nearly empty scene.
    ASSERT_GE(scene.paths().size(), 25u) << dark;
    const auto text = xmath::tests::text_colour(scene);
    ASSERT_TRUE(text.has_value()) << dark;
    for (const auto& path : scene.paths()) EXPECT_EQ(path.fill.color, *text) << dark;
    // No formula is left as its source in the inline code style.
    const auto code = radicle_rich_text_builders(k.theme(), 16).inline_code_text_style->background_color;
    // If a formula fell back to its source text, a quad in the inline code background would
    // appear.
    for (const auto& quad : k.scene().quads()) EXPECT_NE(quad.fill.color, code) << dark;
  }
}

// The column is 600 px wide, so the middle of the painted paths must lie within 3 px of 300.
TEST(RadicleRichTextTest, ADisplayFormulaIsCentredInTheColumn) {
  KitRichTextWindow k(false);
  k.show("$$\\sum_{i=1}^{n} i^2 = \\frac{n(n+1)(2n+1)}{6}$$");
  const auto span = xmath::tests::path_span(k.scene());
  ASSERT_TRUE(span.has_value());
  // Rules out a formula that starts near the column's left edge.
  EXPECT_GT(span->first, 100);
  EXPECT_NEAR((span->first + span->second) / 2, 300, 3);
}

// Reads the builders' text styles without a window. Inline code comes from the gray scale, while
// links and the selection use the primary accent.
TEST(RadicleRichTextTest, InlineCodeLinksAndSelectionFollowTheTheme) {
  const theme::Theme t = theme::Theme::create(0, std::nullopt, std::nullopt);
  const Colors c(t);
  const auto b = radicle_rich_text_builders(t, 16);
  // The styles are optional, so each one is checked before it is dereferenced.
  ASSERT_TRUE(b.inline_code_text_style.has_value());
  const auto& gray = theme::gray_scale(t.scales);
  EXPECT_EQ(b.inline_code_text_style->color, gray.alpha_step(11));
  EXPECT_EQ(b.inline_code_text_style->background_color, gray.alpha_step(3));
  ASSERT_TRUE(b.link_text_style.has_value());
  EXPECT_EQ(b.link_text_style->color, c.accent_a11);
  ASSERT_TRUE(b.link_text_style->underline.has_value());
  EXPECT_EQ(radicle_selection_color(t), c.accent_a5);
}

TEST(RadicleRichTextTest, AModeSwitchBetweenFramesRestylesTheReply) {
  KitRichTextWindow k(false);
  k.show(kTable);
  // Makes new Colors at each call, so the head is searched for in the colours of the Theme as it
  // is then. Gives nullopt if the head still has the other mode's fill.
  auto head_fill = [&]() -> std::optional<color::Hsla> {
    const Colors c(k.theme());
    for (const auto& q : k.scene().quads()) {
      if (borders(q, 0, 0, 0, 0) && q.fill.color == c.gray2) return q.fill.color;
    }
    return std::nullopt;
  };
  const auto light = head_fill();
  ASSERT_TRUE(light.has_value());
  k.w.update([](Window&, App& app) {
    app.update_global<theme::Theme>([](theme::Theme& t, App&) { t.change_mode(true); });
  });
  // Asks for the redraw explicitly, so that the next frame paints with the changed Theme.
  k.w.update([](Window& w, App&) { w.request_redraw(); });
  k.w.frame();
  const auto dark = head_fill();
  ASSERT_TRUE(dark.has_value());
  // Shows that the two lookups found different fills, so the test cannot pass because both modes
  // share one colour.
  EXPECT_NE(*light, *dark);
}

// A Theme change between frames that changes only the blocks' sizes (the
// spacing of table cells), over a reply whose blocks were kept from the
// frame before, shown far down: the frame matches a fresh window's.
TEST(RadicleRichTextTest, AThemeChangeOverAKeptReplyPaintsAsAFreshWindow) {
  const xstd::SharedString reply {headless::tests::tall_reply()};
  // Used on both windows, so they end up with the same spacing. Colours and type stay as they are.
  auto change = [](theme::Theme& t) {
    t.space = theme::theme_spacing_scale(1.5f);
  };
  // The negative top margin moves the reply up by 2500 px, so the frame shows a part far below its
  // start.
  auto show = [&](KitRichTextWindow& k) {
    k.w.draw([reply](Window&, App&) {
      auto text = headless::tests::column(600, RichText(ElementId::name("reply"), reply).into_element());
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) { s.margin.top = loom::geometry::Length(loom::geometry::px(-2500)); })
          .child(std::move(text))
          .into_element();
    });
  };
  KitRichTextWindow live(false);
  show(live);
  // The second draw gives the window a frame in which the blocks were kept from the one before,
  // which is the state the Theme change must cope with.
  show(live);
  live.w.update([&](Window&, App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { change(t); }); });
  show(live);
  KitRichTextWindow fresh(false);
  // Here the spacing changes before the first draw, so nothing measured with the old spacing can
  // exist in this window.
  fresh.w.update([&](Window&, App& app) { app.update_global<theme::Theme>([&](theme::Theme& t, App&) { change(t); }); });
  show(fresh);
  // Any block still laid out with the old spacing would shift what is painted below it and make
  // the scenes differ.
  headless::tests::expect_same_scene(live.w.platform_window().last_scene(), fresh.w.platform_window().last_scene(),
                                     "after the Theme change");
}

// Counts the captured log records whose target is the parser's. The tests take each one as a code
// block being parsed, so the parser must go on logging once per parse.
std::size_t highlight_runs(const xlog::ScopedCapture& capture) {
  std::size_t n = 0;
  for (const auto& r : capture.records()) n += r.target == "syntax::syntax_parser" ? 1 : 0;
  return n;
}

// The capture starts before the first show, so the first parses are counted as well. Each show
// paints several frames, so a block that was parsed again in each frame would raise the count too.
TEST(RadicleRichTextTest, AStreamingReplyHighlightsOnlyTheCodeBlocksThatChanged) {
  KitRichTextWindow k(false);
  xlog::ScopedCapture capture;
  const std::string code = "```rust\nfn main() {}\n```\n\n```python\nprint(1)\n```\n\n";
  k.show(code + "Streaming");
  const std::size_t first = highlight_runs(capture);
  // One record for each of the two code blocks.
  EXPECT_EQ(first, 2u);
  // The source changes after the blocks: converted again, nothing re-parsed.
  k.redraw(code + "Streaming more words");
  k.redraw(code + "Streaming more words still");
  EXPECT_EQ(highlight_runs(capture), first);
  // A changed block is parsed again, the unchanged one is not.
  k.redraw("```rust\nfn main() { run(); }\n```\n\n```python\nprint(1)\n```\n\nStreaming");
  // Exactly one more: the edited Rust block, while the Python block is carried over.
  EXPECT_EQ(highlight_runs(capture), first + 1);
  // The carried-over block still paints its highlighted runs.
  const auto copy = k.named("radix-icons/copy.svg");
  EXPECT_TRUE(copy.has_value());
}

// Two code blocks a window apart, the reply scrolled to the last: only it is
// built. When the first is edited to the same code, each block keeps its own
// highlighting; the scrolled reply paints as a fresh window does.
TEST(RadicleRichTextTest, ScrolledCodeBlocksOfTheSameCodeKeepTheirOwnHighlighting) {
  // Sixty paragraphs keep the two code blocks far enough apart that they are not in view together.
  std::string filler;
  for (int i = 0; i < 60; ++i) filler += "A paragraph between the blocks.\n\n";
  const std::string last = "```python\nprint(1)\n```\n\nThe end";
  // Draws the source in a scroll area as large as the window, with the same offset each time. The
  // rounds of tasks and frames let pending work finish before the scene is compared.
  auto scrolled = [](KitRichTextWindow& k, const std::string& source) {
    const auto size = k.w.platform_window().content_size();
    // Held by a shared pointer that the draw callback copies, so the handle outlives this call for
    // as long as the window can draw.
    auto scroll = std::make_shared<loom::components::ScrollHandle>();
    scroll->set_offset({loom::geometry::px(0), loom::geometry::px(-1800)});
    k.w.draw([source, size, scroll](Window&, App&) {
      return loom::components::div()
          .with_id(ElementId::name("scroller"))
          .style([size](loom::style::StyleRefinement& s) {
            s.size.width = loom::geometry::Length(size.width);
            s.size.height = loom::geometry::Length(size.height);
            s.overflow.y = loom::style::Overflow::Scroll;
          })
          .track_scroll(*scroll)
          .child(headless::tests::column(600, RichText(ElementId::name("reply"), xstd::SharedString(source)).into_element()))
          .into_element();
    });
    for (int i = 0; i < 3; ++i) {
      k.w.cx.run_until_parked();
      k.w.frame();
    }
  };
  // The edit turns the first block's code into that of the last one. From then on the code text
  // alone cannot tell the two blocks apart, which is the case under test.
  const std::string before = "```python\nprint(2)\n```\n\n" + filler + last;
  const std::string after = "```python\nprint(1)\n```\n\n" + filler + last;
  KitRichTextWindow live(false);
  scrolled(live, before);
  // Drawn twice with each source, so that blocks are carried over from one draw to the next both
  // before and after the edit.
  scrolled(live, before);
  scrolled(live, after);
  scrolled(live, after);
  KitRichTextWindow fresh(false);
  scrolled(fresh, after);
  // Makes sure that the scrolled view shows some text; two empty scenes would also be equal.
  ASSERT_FALSE(fresh.scene().text().empty());
  headless::tests::expect_same_scene(live.scene(), fresh.scene(), "scrolled");
}

// Uses the plain headless window, which the kit fixture has not filled with globals, so the kit's
// rich text finds no Theme when it is drawn.
TEST(RadicleRichTextDeathTest, AMissingThemeStops) {
  EXPECT_DEATH(
      {
        headless::tests::RichTextWindow w;
        w.draw([](Window&, App&) { return RichText(ElementId::name("reply"), xstd::SharedString("Hi")).into_element(); });
      },
      "no global of type theme::Theme exists");
}

}  // namespace
}  // namespace radicle::components::rich_text
