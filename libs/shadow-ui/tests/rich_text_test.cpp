/*
 * Draws Markdown replies in a headless window and checks what they paint: the quads, sprites,
 * paths and named bounds of the finished frame. Many tests go through ReplyWindow, which sets the
 * Theme and the managers as globals, draws the reply and then runs further frames so that file
 * reads can land. Tables, quotes and code blocks have no handles here, so helpers pick their boxes
 * out of the scene by border widths and colour. Expected colours come from a second Theme built
 * the same way as the global one. Other tests compare frames after a change, count highlighter
 * runs, or expect the program to stop.
 */
#include "shadow-ui/components/rich_text/rich_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "headless/tests/rich_text_window.h"
#include "headless/tests/scene_lines.h"
#include "headless/tests/tall_reply.h"
#include "xmath/tests/formula_scene.h"
#include "xmath/tests/shared_manager.h"
#include "loom/tests/image_fixtures.h"
#include "loom/app/app.h"
#include "loom/tests/view_fixture.h"
#include "shadow-ui/components/rich_text/rich_text_component.h"
#include "syntax/syntax_manager.h"
#include "testing/source_dir.h"
#include "testing/temp_dir.h"
#include "theme/theme.h"
#include "xlog/xlog.h"

namespace shadow_ui::components::rich_text {
namespace {

using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;
using theme::Theme;

// The static is built on the first call and then reused, so the syntaxes are built once per
// process however many windows the tests open.
const syntax::SyntaxManager& built_manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}


// Every call with the same flag goes through the same steps, which lets a test compute expected
// colours from its own Theme while the window draws with another.
Theme shadow_theme(bool dark) {
  Theme t = Theme::create(1, std::nullopt, std::nullopt);
  t.change_mode(dark);
  return t;
}

// A reply shown through the kit in a 600 px column.
struct ReplyWindow {
  headless::tests::RichTextWindow w;
  // Kept apart from the Theme set as a global below: tests read expected colours from this one,
  // and a change to the global does not reach it.
  Theme theme;

  // The globals are set before the first draw because building the reply looks them up; without
  // the Theme the program stops, as AMissingThemeStops shows.
  ReplyWindow(bool dark, std::string reply) : theme(shadow_theme(dark)) {
    w.cx.update([&](App& app) {
      app.set_global(shadow_theme(dark));
      app.set_global(built_manager());
      app.set_global(xmath::tests::shared_manager());
    });
    // The closure owns the string instead of referring to the constructor's parameter, so it stays
    // valid if the view is built again after the constructor returns.
    w.draw([reply = xstd::SharedString(std::move(reply))](Window&, App&) {
      return headless::tests::column(600, RichText::make(ElementId::name("reply"), reply).into_element());
    });
    settle();
  }
  // Lets file reads finish and the frames they ask for be drawn.
  void settle() {
    // Each round runs the waiting tasks, asks for a redraw and draws. The four rounds are a fixed
    // number, not a wait for a condition, so content that needs a longer chain of reads and frames
    // would need more of them.
    for (int i = 0; i < 4; ++i) {
      w.cx.run_until_parked();
      w.update([](Window& win, App&) { win.request_redraw(); });
      w.frame();
    }
  }
  // Refers to the window's last scene, so call it again after drawing another frame instead of
  // holding on to the reference.
  const loom::scene::Scene& scene() { return w.platform_window().last_scene(); }
  // Copies the bounds out of the rendered frame's map, so the result stays usable after later
  // frames. It is empty when nothing of that name was in the frame; the tests pass an icon's asset
  // path as the name.
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> named(const std::string& name) {
    std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> out;
    w.update([&](Window& win, App&) {
      const auto& m = win.rendered_frame().named_bounds;
      if (auto it = m.find(name); it != m.end()) out = it->second;
    });
    return out;
  }
};

// The order is top, right, bottom, left: {0, 1, 0, 0} is a rule on the right only, and {0, 0, 0,
// 2} is a 2 px rule on the left.
struct Edges {
  float top, right, bottom, left;
};
// All four widths must match exactly, so a box framed all round is not also counted as one ruled
// below.
bool has_edges(const loom::scene::Quad& q, Edges e) {
  return q.border_widths.top.value == e.top && q.border_widths.right.value == e.right &&
         q.border_widths.bottom.value == e.bottom && q.border_widths.left.value == e.left;
}
// The background painted under a bordered box (a quad of its own).
std::optional<color::Hsla> fill_under(const loom::scene::Scene& scene, const loom::scene::Quad& bordered) {
  for (const auto& q : scene.quads()) {
    // A fill is recognised by having the very same bounds and no border on any side; the first
    // such quad in the scene's order wins. When there is none the result is empty, which compares
    // unequal to every colour, so a missing background fails the caller's check.
    if (q.bounds == bordered.bounds && q.border_widths.top.value == 0 && q.border_widths.bottom.value == 0 &&
        q.border_widths.left.value == 0 && q.border_widths.right.value == 0) {
      return q.fill.color;
    }
  }
  return std::nullopt;
}
// Both the widths and the exact colour must match, so lines drawn in another step of the scale are
// left out of the count.
std::size_t count_bordered(const loom::scene::Scene& scene, Edges e, color::Hsla color) {
  return static_cast<std::size_t>(std::count_if(scene.quads().begin(), scene.quads().end(), [&](const auto& q) {
    return has_edges(q, e) && q.border_color == color;
  }));
}

// One head and three body rows in two columns. The counts the tests expect follow from this shape,
// so adding a row or column here changes them: 3 rules below rows, and 4 rules to the right of
// cells.
const std::string kTable =
    "| name | size |\n"
    "|:-----|-----:|\n"
    "| a    | 1    |\n"
    "| b    | 2    |\n"
    "| c    | 3    |\n";

TEST(ShadowUIRichText, ATableIsFramedAndRuledExceptAfterItsLastRowAndColumn) {
  for (const bool dark : {false, true}) {
    ReplyWindow r(dark, kTable);
    const std::string name = dark ? "dark" : "light";
    const auto& muted = r.theme.polychromy().muted_scale;
    const auto rule = muted.step(6);
    const auto& scene = r.scene();
    // The frame: 1 px all round, corners of 0.25 rem.
    const loom::scene::Quad* frame = nullptr;
    // The pointer goes into the scene's own quads, so no new frame may be drawn while it is in
    // use. The assertion after the loop ends the test before a null pointer is read.
    for (const auto& q : scene.quads()) {
      if (has_edges(q, {1, 1, 1, 1}) && q.border_color == rule) frame = &q;
    }
    ASSERT_NE(frame, nullptr) << name;
    // 0.25 rem is 4 px here, at 16 px per rem.
    EXPECT_FLOAT_EQ(frame->corner_radii.top_left.value, 4) << name;
    // The head and the two rows above the last are ruled below; the last
    // row is not.
    EXPECT_EQ(count_bordered(scene, {0, 0, 1, 0}, rule), 3u) << name;
    // Only the first column is ruled on its right, in the head and each row.
    EXPECT_EQ(count_bordered(scene, {0, 1, 0, 0}, rule), 4u) << name;
    // The head row is muted 3 and ruled below.
    std::size_t heads = 0;
    for (const auto& q : scene.quads()) {
      // The comparison adds 1 or 0, so ruled rows with another fill, or with none, add nothing to
      // the count.
      if (has_edges(q, {0, 0, 1, 0}) && q.border_color == rule) heads += fill_under(scene, q) == muted.step(3);
    }
    EXPECT_EQ(heads, 1u) << name;
    // The first column's cells line up, one width in the head and each row.
    std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> first;
    for (const auto& q : scene.quads()) {
      if (!has_edges(q, {0, 1, 0, 0}) || q.border_color != rule) continue;
      // The first cell found is the reference for the others, and it is also compared with itself,
      // which passes.
      if (!first) first = q.bounds;
      EXPECT_FLOAT_EQ(q.bounds.origin.x.value, first->origin.x.value) << name;
      EXPECT_FLOAT_EQ(q.bounds.size.width.value, first->size.width.value) << name;
    }
  }
}

// A column of long words takes the room the short columns leave: no word is
// cut, and its rows stay one line high, as the head is.
TEST(ShadowUIRichText, AColumnOfLongWordsWidensAndCutsNoWord) {
  ReplyWindow r(false,
                "| # | a | b | c | Word |\n|---|---|---|---|---|\n| 1 | 2 | 3 | 4 | Pneumonoultramicroscopic everywhere |\n"
                "| 5 | 6 | 7 | 8 | x |\n");
  const auto rule = r.theme.polychromy().muted_scale.step(6);
  const auto& scene = r.scene();
  std::vector<loom::geometry::Bounds<loom::geometry::Pixels>> rows;
  for (const auto& q : scene.quads()) {
    // Three rows are painted, but the last has no rule below it, so only the head and the first
    // body row are collected.
    if (has_edges(q, {0, 0, 1, 0}) && q.border_color == rule) rows.push_back(q.bounds);
  }
  ASSERT_EQ(rows.size(), 2u) << "the head and the first row";
  EXPECT_FLOAT_EQ(rows[0].size.height.value, rows[1].size.height.value) << "one line";
  float ruled = 0;
  for (const auto& q : scene.quads()) {
    // Adds up the cells of the first body row that are ruled on their right. Those are the four
    // short columns, as the last column has no right-hand rule.
    if (has_edges(q, {0, 1, 0, 0}) && q.border_color == rule && q.bounds.origin.y == rows[1].origin.y) ruled += q.bounds.size.width.value;
  }
  EXPECT_GT(ruled, 0);
  // The 600 px column less the two 1 px frame sides leaves 598 px, so the short columns together
  // must stay under 299 px.
  EXPECT_LT(ruled, (600 - 2) / 2) << "the four short columns leave the last most of the row";
}

// The glyphs' horizontal extent per painted line, top to bottom.
std::vector<float> line_extents(const loom::scene::Scene& scene) {
  std::map<float, std::pair<float, float>> rows;
  auto add = [&](const loom::geometry::Bounds<loom::geometry::Pixels>& b) {
    const float y = b.origin.y.value + b.size.height.value;  // the baseline side
    // Glyphs of one line end at slightly different heights, so bottoms are grouped in bands of 8
    // px. Bottoms at 21 and 23 give 2.6 and 2.9, both rounded to 3 and so one line, while a bottom
    // at 35 gives 4.4 and falls in band 4.
    auto key = std::round(y / 8);
    auto [it, fresh] = rows.try_emplace(key, b.origin.x.value, b.origin.x.value + b.size.width.value);
    // The line is already known, so its left and right ends are only ever pushed outwards.
    if (!fresh) {
      it->second.first = std::min(it->second.first, b.origin.x.value);
      it->second.second = std::max(it->second.second, b.origin.x.value + b.size.width.value);
    }
  };
  // Text can be painted as either kind of sprite, so both are read into the same rows.
  for (const auto& s : scene.monochrome_sprites()) add(s.bounds);
  for (const auto& s : scene.subpixel_sprites()) add(s.bounds);
  std::vector<float> out;
  // The map is walked in key order, which is what puts the topmost line first in the result.
  for (const auto& [_, e] : rows) out.push_back(e.second - e.first);
  return out;
}

TEST(ShadowUIRichText, HeadingsScaleByLevelFromTwiceTheBodyDownToBelowIt) {
  const struct {
    std::string marks;
    float rems;
  } cases[] = {{"#", 2.0f}, {"##", 1.75f}, {"###", 1.5f}, {"####", 1.25f}, {"#####", 1.0f}, {"######", 0.875f}};
  for (const auto& c : cases) {
    // The heading and the body hold the same letters, so the ratio of their widths is the ratio of
    // their font sizes.
    ReplyWindow r(false, c.marks + " HHHHHHHH\n\nHHHHHHHH\n");
    const auto extents = line_extents(r.scene());
    ASSERT_EQ(extents.size(), 2u) << c.marks;
    // For one mark the heading should be about 2.0 times as wide as the body. The closest two
    // levels, 1.0 and 0.875, are 0.125 apart, so a tolerance of 0.06 still tells them from each
    // other.
    EXPECT_NEAR(extents[0] / extents[1], c.rems, 0.06f) << c.marks;
  }
}

TEST(ShadowUIRichText, ABlockquoteHasATwoPixelMutedRuleOnItsLeft) {
  for (const bool dark : {false, true}) {
    ReplyWindow r(dark, "> quoted\n");
    EXPECT_EQ(count_bordered(r.scene(), {0, 0, 0, 2}, r.theme.polychromy().muted_scale.step(6)), 1u)
        << dark;
  }
}

TEST(ShadowUIRichText, ACodeBlockIsFramedInTheRoleBorderAndItsButtonCopiesExactlyItsText) {
  // There is no line break after the last brace. The break before the closing fence belongs to the
  // Markdown, and the clipboard check below fails if it is copied too.
  const std::string code = "fn main() {\n    println!(\"hi\");\n}";
  for (const bool dark : {false, true}) {
    const std::string name = dark ? "dark" : "light";
    ReplyWindow r(dark, "Before\n\n```rust\n" + code + "\n```\n");
    const auto& s = r.theme.polychromy();
    // The frame's colour comes from the role's border colour, not from the step 6 that tables and
    // quotes are ruled with.
    const auto border = Theme::role_border_color(s, theme::ColorRole::Muted);
    const loom::scene::Quad* outer = nullptr;
    for (const auto& q : r.scene().quads()) {
      if (has_edges(q, {1, 1, 1, 1}) && q.border_color == border) outer = &q;
    }
    ASSERT_NE(outer, nullptr) << name;
    // Medium corners: the factor 1 × radius step 6.
    EXPECT_FLOAT_EQ(outer->corner_radii.top_left.value, r.theme.radius_steps[5]) << name;
    EXPECT_FLOAT_EQ(outer->corner_superellipse, 0.5f) << name;
    // The resting box under the frame: muted 3.
    EXPECT_EQ(fill_under(r.scene(), *outer), s.muted_scale.step(3)) << name;
    // The header is ruled off in the scheme's border colour.
    EXPECT_EQ(count_bordered(r.scene(), {0, 0, 1, 0}, s.border), 1u) << name;

    // The button is found through the bounds of its icon, and the click goes to the icon's centre.
    const auto icon = r.named("lucide-icons/copy.svg");
    ASSERT_TRUE(icon.has_value()) << name;
    const float x = icon->origin.x.value + icon->size.width.value / 2;
    const float y = icon->origin.y.value + icon->size.height.value / 2;
    // The pointer is moved and a frame drawn before the click, so the press arrives at a button
    // that has already been drawn under the pointer.
    r.w.move_to(x, y);
    r.w.frame();
    r.w.click(x, y);
    EXPECT_EQ(r.w.platform().clipboard_contents(), loom::platform::ClipboardItem::text(code)) << name;
  }
}

TEST(ShadowUIRichText, AReplyWithHeadingsATableAListACodeBlockAndAFileImagePaintsInBothModes) {
  testing_support::TempDir dir;
  const auto picture = dir / "picture.png";
  // The copy is made before any window is opened, as the reply refers to the file by its path in
  // the temporary directory.
  std::filesystem::copy_file(testing_support::source_dir() / "libs/loom-linux/tests/data/reference/fills.png", picture);
  const std::string reply = "# Results\n\nThe run went well.\n\n## Table\n\n" + kTable +
                            "\n- first\n- second\n\n```python\nprint(1)\n```\n\n![chart](file://" + picture.string() +
                            ")\n\nMissing: ![gone](file:///no/such/file.png) and ![far](file://example.com/x.png)\n";
  for (const bool dark : {false, true}) {
    const std::string name = dark ? "dark" : "light";
    ReplyWindow r(dark, reply);
    // The reply names three images, but only the copied picture may become a sprite: one of the
    // others has no file behind it, and the last URL names a host.
    const auto& scene = r.scene();
    // The file image arrived: one picture, with the theme-default step 3 corners.
    ASSERT_EQ(scene.polychrome_sprites().size(), 1u) << name;
    const auto& sprite = scene.polychrome_sprites().front();
    EXPECT_FLOAT_EQ(sprite.bounds.size.width.value, 128) << name;
    EXPECT_FLOAT_EQ(sprite.corner_radii.top_left.value, r.theme.radius_step3(theme::RadiusKind::ThemeDefault, 0)) << name;
    // The table and code block are there too, and the list's items painted.
    const auto rule = r.theme.polychromy().muted_scale.step(6);
    // Four right-hand rules again, one for the head and one for each of the three rows of kTable.
    EXPECT_EQ(count_bordered(scene, {0, 1, 0, 0}, rule), 4u) << name;
    EXPECT_TRUE(r.named("lucide-icons/copy.svg").has_value()) << name;
    // A lower bound only. The two headings, the paragraph, the four table rows and the two list
    // items are lines enough to reach it.
    EXPECT_GE(line_extents(scene).size(), 8u) << name;
  }
}

TEST(ShadowUIRichText, AReplysFormulasPaintAsPathsInTheTextColourInBothModes) {
  for (const bool dark : {false, true}) {
    ReplyWindow r(dark, "The roots of $ax^2 + bx + c = 0$ are\n\n$$x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}$$\n\nfor $a \\neq 0$.");
    const auto& scene = r.scene();
    // A lower bound on the paths, so the colour loop below cannot pass merely because the scene
    // holds none.
    ASSERT_GE(scene.paths().size(), 25u) << dark;
    const auto text = xmath::tests::text_colour(scene);
    ASSERT_TRUE(text.has_value()) << dark;
    for (const auto& path : scene.paths()) EXPECT_EQ(path.fill.color, *text) << dark;
  }
}

TEST(ShadowUIRichText, ADisplayFormulaIsCentredInTheColumn) {
  ReplyWindow r(false, "$$\\sum_{i=1}^{n} i^2 = \\frac{n(n+1)(2n+1)}{6}$$");
  const auto span = xmath::tests::path_span(r.scene());
  ASSERT_TRUE(span.has_value());
  // Together with the centre check, this shows the formula is narrower than the column and not set
  // against its left edge.
  EXPECT_GT(span->first, 100);
  // The column is 600 px wide, so its middle is at 300; the midpoint of the painted paths may be
  // off by 3 px.
  EXPECT_NEAR((span->first + span->second) / 2, 300, 3);
}

// Counts the log records whose target is the syntax parser, which is how the streaming test sees
// whether highlighting ran.
std::size_t highlight_runs(const xlog::ScopedCapture& capture) {
  std::size_t n = 0;
  for (const auto& r : capture.records()) n += r.target == "syntax::syntax_parser";
  return n;
}

TEST(ShadowUIRichText, AStreamingReplyHighlightsACodeBlockOnlyWhenItsTextChanges) {
  const std::string head = "```rust\nfn main() {}\n```\n\n";
  // This first highlighting happens before any capture exists, so it is not part of the counts
  // below.
  ReplyWindow r(false, head + "Some");
  auto show = [&](std::string reply) {
    // The capture is made for this one draw, so each returned count belongs to a single change of
    // the reply.
    xlog::ScopedCapture capture;
    r.w.draw([reply = xstd::SharedString(std::move(reply))](Window&, App&) {
      // The element id is the same as in ReplyWindow's own draw, so the new reply is shown as the
      // same element and can find what was kept from earlier frames.
      return headless::tests::column(600, RichText::make(ElementId::name("reply"), reply).into_element());
    });
    return highlight_runs(capture);
  };
  // New text after the block: the source is converted again, the block not highlighted again.
  EXPECT_EQ(show(head + "Some more"), 0u);
  EXPECT_EQ(show(head + "Some more words"), 0u);
  // The block itself changed: highlighted again.
  EXPECT_GT(show("```rust\nfn main() { 1 }\n```\n\nSome more words"), 0u);
  EXPECT_TRUE(r.named("lucide-icons/copy.svg").has_value());
}

TEST(ShadowUIRichText, ALongCodeLineWrapsAtTheBodysWidthThoughTheBlockDoesNotWrap) {
  std::string line;
  // Ten words of 6 characters and thirty of 7, counting the spaces, make one line of 270
  // characters, far too long for a single row of the column.
  for (int i = 0; i < 40; ++i) line += "word" + std::to_string(i) + " ";
  ReplyWindow r(false, "```\n" + line + "\n```\n");
  // The header's label, then the one code line over several rows.
  EXPECT_GE(line_extents(r.scene()).size(), 4u);
}

TEST(ShadowUIRichText, AWideImageIsHeldToFourHundredPixelsKeepingItsShape) {
  testing_support::TempDir dir;
  const auto wide = dir / "wide.bmp";
  {
    const auto bytes = loom::tests::bmp24(loom::tests::rgba_picture(800, 40, true), 800, 40);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the window reads it.
    std::ofstream(wide, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ReplyWindow r(false, "![wide](file://" + wide.string() + ")\n");
  ASSERT_EQ(r.scene().polychrome_sprites().size(), 1u);
  const auto& b = r.scene().polychrome_sprites().front().bounds;
  // The 800 px width is halved to 400, so the 40 px height must become 20.
  EXPECT_FLOAT_EQ(b.size.width.value, 400);
  EXPECT_FLOAT_EQ(b.size.height.value, 20);
  EXPECT_FLOAT_EQ(b.origin.x.value, 0);
}

TEST(ShadowUIRichText, TheBuildersFollowTheSchemeOfTheCurrentMode) {
  const Theme light = shadow_theme(false);
  const Theme dark = shadow_theme(true);
  auto quote_color = [](const Theme& t) {
    // The builder is called directly and the colour read from the element's base style, so no
    // window or global is needed.
    auto d = shadow_ui_rich_text_builders(t).blockquote();
    return d.interactivity.base_style->border_color;
  };
  EXPECT_EQ(quote_color(light), light.polychromy().muted_scale.step(6));
  EXPECT_EQ(quote_color(dark), dark.polychromy().muted_scale.step(6));
  // If both modes gave the same colour, the two checks above could not show that the mode was
  // followed.
  EXPECT_NE(quote_color(light), quote_color(dark));
}

// A Theme change between frames that changes only the blocks' sizes (the
// spacing of table cells), over a reply whose blocks were kept from the
// frame before, shown far down: the frame matches a fresh window's.
TEST(ShadowUIRichText, AThemeChangeOverAKeptReplyPaintsAsAFreshWindow) {
  const xstd::SharedString reply {headless::tests::tall_reply()};
  auto change = [](Theme& t) {
    t.space = theme::theme_spacing_scale(1.5f);
  };
  // With changed_first the window never sees the old spacing, which makes it the reference for the
  // frame drawn after a live change.
  auto window = [&](bool changed_first) {
    auto w = std::make_unique<headless::tests::RichTextWindow>();
    w->cx.update([&](App& app) {
      Theme t = shadow_theme(false);
      if (changed_first) change(t);
      app.set_global(std::move(t));
      app.set_global(built_manager());
    });
    return w;
  };
  auto show = [&](headless::tests::RichTextWindow& w) {
    w.draw([reply](Window&, App&) {
      auto text = headless::tests::column(600, RichText::make(ElementId::name("reply"), reply).into_element());
      // The negative margin moves the column up by 2500 px, so the window shows a part far down
      // the reply. Any block above it that kept an old height would shift everything in view.
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) { s.margin.top = loom::geometry::Length(loom::geometry::px(-2500)); })
          .child(std::move(text))
          .into_element();
    });
  };
  auto live = window(false);
  show(*live);
  // The second draw is what goes over blocks kept from the first, so the change below meets kept
  // content.
  show(*live);
  // The Theme is changed in place while the window lives on; the next draw has to notice that the
  // kept sizes are out of date.
  live->cx.update([&](App& app) { app.update_global<Theme>([&](Theme& t, App&) { change(t); }); });
  show(*live);
  auto fresh = window(true);
  show(*fresh);
  headless::tests::expect_same_scene(live->platform_window().last_scene(), fresh->platform_window().last_scene(),
                                     "after the Theme change");
}

TEST(ShadowUIRichTextDeathTest, AMissingThemeStops) {
  // A death test runs its statement in a child process, so stopping there does not end the test
  // program.
  EXPECT_DEATH(
      {
        loom::tests::ViewWindow t([](Window&, App&) {
          return RichText::make(ElementId::name("reply"), xstd::SharedString("text")).into_element();
        });
        t.frame();
      },
      "no global of type theme::Theme exists");
}

TEST(ShadowUIRichTextDeathTest, ABlockLaidOutTwiceStops) {
  EXPECT_DEATH(
      {
        loom::tests::ViewWindow t([](Window& w, App& app) {
          // The window is made directly here, without ReplyWindow, so the view sets the globals
          // itself before the component needs them.
          app.set_global(shadow_theme(false));
          app.set_global(syntax::SyntaxManager {});
          // The component is built by hand because the test must call request_layout twice on one
          // object. The first call is allowed and the second stops.
          RichTextComponent block(headless::components::rich_text::rich_text::CodeBlockTag {}, xstd::SharedString("x"));
          (void)block.request_layout(std::nullopt, w, app);
          (void)block.request_layout(std::nullopt, w, app);
          // Gives the closure its return value; the second layout call stops the program before
          // this is reached.
          return loom::components::div().into_element();
        });
        t.frame();
      },
      "must call request_layout only once");
}

}  // namespace
}  // namespace shadow_ui::components::rich_text
