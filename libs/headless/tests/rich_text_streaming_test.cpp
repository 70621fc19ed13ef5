// What keeps a streamed reply's frames cheap without changing what they
// show: code block cells carried across conversions, and lines far outside
// the window left unpainted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "headless/components/rich_text/rich_text/rich_text.h"
#include "headless/components/rich_text/rich_text/rich_text_source.h"
#include "headless/components/rich_text/rich_text/xelement/carry_code_layouts.h"
#include "headless/components/rich_text/rich_text/xelement/same_markup.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markup_history.h"
#include "rich_text_window.h"

namespace headless::tests {
namespace {

namespace rt = components::rich_text::rich_text;

std::vector<loom::text::SpanLayout> code_cells(const std::vector<rt::RichTextMarkup>& items) {
  std::vector<loom::text::SpanLayout> out;
  for (const auto& item : items) {
    if (const auto* tag = std::get_if<rt::Tag>(&item)) {
      if (const auto* code = rt::markup_if<rt::CodeBlockTag>(tag->tag)) out.push_back(code->span_layout);
    }
  }
  return out;
}

TEST(RichTextStreamingTest, CodeBlocksKeepTheirCellsOnlyWhileTheirLanguageAndTextStay) {
  const std::string before = "```rust\nfn a() {}\n```\n\nText\n\n```py\nprint(1)\n```\n\n```\nplain\n```\n\nThe rep";
  struct Case {
    std::string next;
    std::vector<bool> carried;
  };
  const std::vector<Case> cases {
      {before + "ly grows", {true, true, true}},
      // Positions move when text is added above; the code is the same.
      {"Intro\n\n" + before, {true, true, true}},
      {"```rust\nfn b() {}\n```\n\nText\n\n```py\nprint(1)\n```\n\n```\nplain\n```", {false, true, true}},
      {"```c\nfn a() {}\n```\n\nText\n\n```py\nprint(1)\n```\n\n```\nplain\n```", {false, true, true}},
      {"```rust\nfn a() {}\n```\n\nText\n\n```py\nprint(1)\n```\n\n```js\nplain\n```", {true, true, false}},
      // An open fence growing line by line.
      {"```rust\nfn a() {}\n```\n\nText\n\n```py\nprint(1)\nprint(2)", {true, false}},
      // A block more than before: the new one has nothing to pair with.
      {before + "\n\n```\nmore\n```", {true, true, true, false}},
  };
  const auto previous = rt::markdown::markdown_to_markup(before);
  const auto old_cells = code_cells(previous);
  ASSERT_EQ(old_cells.size(), 3u);
  for (const Case& c : cases) {
    auto next = rt::markdown::markdown_to_markup(c.next);
    const auto fresh = code_cells(next);
    rt::xelement::carry_code_layouts(previous, before, next, c.next);
    const auto cells = code_cells(next);
    ASSERT_EQ(cells.size(), c.carried.size()) << c.next;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const bool carried = i < old_cells.size() && cells[i] == old_cells[i];
      EXPECT_EQ(carried, c.carried[i]) << c.next << " #" << i;
      if (!c.carried[i]) {
        EXPECT_EQ(cells[i], fresh[i]) << c.next << " #" << i;
      }
    }
  }
}

// A reply's next token is converted into the buffer its conversion before
// the last left (no copy of the whole markup). The buffer stays while tokens
// come, and once the text has rested a second it goes, whether frames come
// or not (a window showing a finished reply may draw none); a token after
// that copies.
TEST(RichTextStreamingTest, TheSpareConversionStaysWhileTokensComeAndGoesOnceTheTextRests) {
  RichTextWindow window;
  const auto renderer =
      window.cx.update([](loom::app::App& app) { return app.new_entity<rt::RichTextRenderer>([](auto&) { return rt::RichTextRenderer {}; }); });
  // The last paragraph grows on its second line, so a token's conversion
  // resumes there and keeps the blocks before it.
  std::string text = "A reply\n\nof a few\n\nparagraphs\nthat grows";
  auto show = [&] {
    window.draw([&](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(loom::element::ElementId::name("reply"), xstd::SharedString(text))
                             .renderer(renderer)
                             .into_element());
    });
  };
  // A token, as the holder writes it, and whether its conversion copied.
  auto token = [&] {
    text += " more";
    return window.cx.update([&](loom::app::App& app) {
      return renderer.update(app, [&](rt::RichTextRenderer& r, auto&) {
        r.set_text(xstd::SharedString(text));
        return r.source->history.copied();
      });
    });
  };
  show();
  for (int i = 0; i < 3; ++i) {
    (void)token();
    show();
  }
  // Tokens 300 ms apart for three seconds: each converted in place.
  for (int i = 0; i < 10; ++i) {
    window.cx.advance_clock(std::chrono::milliseconds(300));
    EXPECT_FALSE(token()) << "token " << i;
    show();
  }
  // At rest for a few seconds, without a frame.
  for (int i = 0; i < 3; ++i) window.cx.advance_clock(std::chrono::seconds(1));
  EXPECT_TRUE(token());
}

// A long reply at rest keeps one markup with no room to spare: the copy
// made to fit replaces it, its blocks go on with it as they were (none
// measured again), and the old one is let go once the frames drawn from it
// are.
TEST(RichTextStreamingTest, ALongReplyAtRestTakesAMarkupMadeToFitAndLetsTheOldOneGo) {
  RichTextWindow window;
  const auto renderer =
      window.cx.update([](loom::app::App& app) { return app.new_entity<rt::RichTextRenderer>([](auto&) { return rt::RichTextRenderer {}; }); });
  std::string text;
  for (int i = 0; i < 3300; ++i) text += "Paragraph " + std::to_string(i) + " of the reply.\n\n";
  text += "The last one grows";
  auto show = [&] {
    window.draw([&](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(loom::element::ElementId::name("reply"), xstd::SharedString(text))
                             .renderer(renderer)
                             .into_element());
    });
  };
  auto source = [&] {
    return window.cx.update([&](loom::app::App& app) { return renderer.read(app).source; });
  };
  auto set = [&] {
    window.cx.update([&](loom::app::App& app) {
      renderer.update(app, [&](rt::RichTextRenderer& r, auto&) { r.set_text(xstd::SharedString(text)); });
    });
  };
  set();
  show();
  for (int i = 0; i < 3; ++i) {
    text += " more";
    set();
    show();
  }
  std::weak_ptr<const std::vector<rt::RichTextMarkup>> old = source()->markups;
  ASSERT_GT(old.lock()->capacity() - old.lock()->size(), old.lock()->size() / 4) << "growth left room";
  const std::vector<rt::RichTextMarkup> items = *old.lock();
  const std::size_t blocks = source()->blocks->entries.size();
  // At rest for a few seconds, without a frame.
  for (int i = 0; i < 3; ++i) window.cx.advance_clock(std::chrono::seconds(1));
  const auto now = source()->markups;
  EXPECT_NE(now, old.lock());
  EXPECT_EQ(now->capacity(), now->size());
  EXPECT_TRUE(rt::xelement::same_items(*now, items));
  show();
  show();
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(source()->blocks->markups, now);
  EXPECT_EQ(source()->blocks->entries.size(), blocks);
  EXPECT_EQ(source()->blocks->entries.capacity(), blocks);
  for (const auto& entry : source()->blocks->entries) ASSERT_TRUE(entry.size.has_value());
  // A token after a rest but before the frame that would fit the markup:
  // the fit is off, the markup still growing.
  source()->rest_due = true;
  text += " once more";
  set();
  EXPECT_FALSE(source()->rest_due);
  show();
  EXPECT_EQ(source()->markups->size(), rt::markdown::markdown_to_markup(text).size());
  // The next token goes on from the markup made to fit.
  text += " again";
  set();
  show();
  EXPECT_EQ(source()->markups->size(), rt::markdown::markdown_to_markup(text).size());
}

// A block is kept from one conversion to the next by comparing items; the
// links and code blocks, held on the heap, compare by what they hold, not
// by where.
TEST(RichTextStreamingTest, TwoConversionsOfOneSourceAreTheSameItemForItem) {
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const std::vector<Case> cases {
      {"See [a](https://a.example \"A\") now", "See [a](https://a.example \"A\") now", true},
      {"See https://a.example now", "See https://a.example now", true},
      {"See [a](https://a.example) now", "See [a](https://b.example) now", false},
      // Every kind of block, those held on the heap too. (A division's or an
      // image's style is its own: such blocks are made anew.)
      {"## Title\n\n- one\n- two\n\n3. three\n\n> quoted\n\n| a | b |\n|:--|--:|\n| 1 | 2 |\n\n"
       "<audio controls><source src=\"a.mp3\"></audio>\n\n"
       "Term\n: its definition\n\n---\n\nA note[^1].\n\n[^1]: The note.",
       "## Title\n\n- one\n- two\n\n3. three\n\n> quoted\n\n| a | b |\n|:--|--:|\n| 1 | 2 |\n\n"
       "<audio controls><source src=\"a.mp3\"></audio>\n\n"
       "Term\n: its definition\n\n---\n\nA note[^1].\n\n[^1]: The note.",
       true},
      {"## Title", "### Title", false},
      {"- one\n- two", "1. one\n2. two", false},
      {"| a | b |\n|:--|--:|\n| 1 | 2 |", "| a | b |\n|--:|:--|\n| 1 | 2 |", false},
  };
  for (const Case& c : cases) {
    const auto a = rt::markdown::markdown_to_markup(c.a);
    const auto b = rt::markdown::markdown_to_markup(c.b);
    EXPECT_EQ(rt::xelement::same_items(a, b), c.same) << c.a << " / " << c.b;
    // Item for item, as the blocks compare them.
    if (c.same) {
      for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(rt::xelement::same_items(std::span(&a[i], 1), std::span(&b[i], 1))) << rt::debug(a[i]);
    }
  }
  // A code block's cell is its own until carried over.
  const std::string code = "```rust\nfn a() {}\n```";
  const auto first = rt::markdown::markdown_to_markup(code);
  auto second = rt::markdown::markdown_to_markup(code);
  EXPECT_FALSE(rt::xelement::same_items(first, second));
  rt::xelement::carry_code_layouts(first, code, second, code);
  EXPECT_TRUE(rt::xelement::same_items(first, second));
}

// The prefix a conversion reports as the last markup's own is the last
// markup's, item for item, through a stream, an edit in the middle and its
// undoing (the markup before the last rebuilt in place), and the pairing of
// code cells started after it carries what a whole pairing carries.
TEST(RichTextStreamingTest, TheSamePrefixAConversionReportsIsTheLastMarkups) {
  std::vector<std::string> sources;
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += i % 7 == 3 ? "```py\nprint(" + std::to_string(i) + ")\n```\n\n" : "Paragraph " + std::to_string(i) + " grows";
    if (i % 2) text += "\n\n";
    sources.push_back(text);
  }
  sources.push_back("Edited start\n\n" + text);
  sources.push_back(text);
  sources.push_back(text + " and on");
  rt::markdown::MarkupHistory history;
  rt::RichTextMarkups last;
  std::string last_source;
  std::size_t skipped = 0;
  for (const std::string& source : sources) {
    const xstd::SharedString shared(source);
    std::vector<loom::text::SpanLayout> whole_cells;
    auto now = history.update(shared, [&](std::vector<rt::RichTextMarkup>& fresh) {
      if (!last) return;
      // What a whole pairing would carry, next to what the shortened one does.
      auto copy = fresh;
      rt::xelement::carry_code_layouts(*last, last_source, copy, source);
      whole_cells = code_cells(copy);
      rt::xelement::carry_code_layouts(*last, last_source, fresh, source, history.same_as_last_items());
    });
    const std::size_t same = history.same_as_last_items();
    if (last) {
      ASSERT_LE(same, std::min(last->size(), now->size())) << source;
      EXPECT_TRUE(rt::xelement::same_items(std::span(*last).subspan(0, same), std::span(*now).subspan(0, same))) << source;
      EXPECT_EQ(code_cells(*now), whole_cells) << source;
      skipped += same;
    } else {
      EXPECT_EQ(same, 0u);
    }
    last = now;
    last_source = source;
  }
  EXPECT_GT(skipped, 0u) << "a stream reuses its unchanged items";
}

TEST(RichTextStreamingTest, AStreamedReplyLaysItsUnchangedCodeOutOnce) {
  RichTextWindow window;
  auto cells = std::make_shared<std::vector<loom::text::SpanLayout>>();
  rt::RichTextBuilders builders;
  builders.code_block = [cells](const rt::CodeBlockTag& tag, std::string_view, rt::AnyElement text) {
    cells->push_back(tag.span_layout);
    return text;
  };
  auto show = [&](const std::string& text) {
    cells->clear();
    window.draw([text = xstd::SharedString(text), builders](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(loom::element::ElementId::name("reply"), text).builders(builders).into_element());
    });
    return cells->at(0);
  };
  std::string text = "```py\nprint(1)\nprint(2)\n```\n\nThe reply";
  const loom::text::SpanLayout cell = show(text);
  ASSERT_EQ(cell->line_boxes.size(), 2u);
  const auto line = cell->line_boxes[0].state;
  for (int token = 0; token < 3; ++token) {
    text += " grows";
    EXPECT_EQ(show(text), cell) << token;
    ASSERT_EQ(cell->line_boxes.size(), 2u);
    EXPECT_EQ(cell->line_boxes[0].state, line) << token;
    EXPECT_TRUE(cell->prepainted);
  }
  // Once the code itself changes the block gets a fresh cell.
  text = "```py\nprint(3)\nprint(2)\n```\n\nThe reply";
  EXPECT_NE(show(text), cell);
}

// The element converts a grown reply only from its last changing block:
// every frame of a streamed reply paints what a fresh element of the same
// text paints.
TEST(RichTextStreamingTest, AStreamedReplyPaintsWhatAFreshElementPaints) {
  // One window keeps its element across the frames, the other shows a new
  // element every frame.
  RichTextWindow streaming, fresh_window;
  struct Painted {
    std::vector<loom::scene::MonochromeSprite> glyphs;
    std::vector<loom::scene::Quad> quads;
  };
  auto paint = [](RichTextWindow& window, const std::string& text, loom::element::ElementId id) {
    window.draw([text = xstd::SharedString(text), id](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(id, text).into_element());
    });
    const auto& scene = window.platform_window().last_scene();
    return Painted {scene.monochrome_sprites(), scene.quads()};
  };
  const std::string reply =
      "# Plan\n\nFirst *step* and `code`.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- one\n- two\n\n"
      "```py\nprint(1)\n```\n\nSetext\n---\n\nLast words";
  std::size_t end = 0;
  int step = 0;
  while (end < reply.size()) {
    end = std::min(reply.size(), end + 7);
    const std::string text = reply.substr(0, end);
    const Painted streamed = paint(streaming, text, loom::element::ElementId::name("reply"));
    const Painted fresh = paint(fresh_window, text, loom::element::ElementId::named_integer("fresh", step++));
    ASSERT_EQ(streamed.glyphs.size(), fresh.glyphs.size()) << text;
    for (std::size_t i = 0; i < streamed.glyphs.size(); ++i) {
      EXPECT_EQ(streamed.glyphs[i].bounds, fresh.glyphs[i].bounds) << text << " #" << i;
      EXPECT_EQ(streamed.glyphs[i].tile.tile_id, fresh.glyphs[i].tile.tile_id) << text << " #" << i;
    }
    ASSERT_EQ(streamed.quads.size(), fresh.quads.size()) << text;
    for (std::size_t i = 0; i < streamed.quads.size(); ++i)
      EXPECT_EQ(streamed.quads[i].bounds, fresh.quads[i].bounds) << text << " #" << i;
  }
}

// Lines far outside the window are skipped when painting; what the window
// shows stays: a reply much taller than the window paints the same scene
// as its first part alone.
TEST(RichTextStreamingTest, ATallReplyPaintsTheSameSceneAsItsVisiblePart) {
  RichTextWindow window;
  auto scene_of = [&](std::size_t paragraphs) {
    std::string text;
    for (std::size_t i = 0; i < paragraphs; ++i) text += "Paragraph number " + std::to_string(i) + " of the reply.\n\n";
    window.draw([text = xstd::SharedString(text)](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(loom::element::ElementId::name("reply"), text).into_element());
    });
    return window.platform_window().last_scene().monochrome_sprites();
  };
  const float height = window.platform_window().content_size().height.value;
  // Each paragraph takes at least one 26 px line.
  const std::size_t visible = static_cast<std::size_t>(height / 26.0f) + 4;
  const auto tall = scene_of(visible * 20);
  const auto part = scene_of(visible);
  ASSERT_FALSE(part.empty());
  ASSERT_EQ(tall.size(), part.size());
  for (std::size_t i = 0; i < tall.size(); ++i) {
    EXPECT_EQ(tall[i].bounds, part[i].bounds) << i;
    EXPECT_EQ(tall[i].tile.tile_id, part[i].tile.tile_id) << i;
  }
}

}  // namespace
}  // namespace headless::tests
