// A reply's unchanged top-level blocks keep their size from frame to frame
// and are built only while visible. What a frame shows and what hit tests,
// selection and copy read must not change: each frame of a window that
// kept its blocks is compared with a new window's first frame (every block
// built), scrolled, streamed into, restyled and resized.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/actions.h"
#include "headless/components/rich_text/rich_text/rich_text.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_blocks.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "loom/components/list.h"
#include "loom/components/scroll_handle.h"
#include "rich_text_window.h"
#include "scene_lines.h"
#include "tall_reply.h"

namespace headless::tests {
namespace {

namespace rt = components::rich_text::rich_text;
using loom::element::ElementId;
using loom::geometry::Length;
using loom::geometry::px;
using loom::style::StyleRefinement;

struct Look {
  bool boxed { true };
  float heading_margin { 8 };
  std::uint64_t generation { 0 };
};

// Builders that box every block as the kits do: a gapped column, headings
// with margins, framed tables, bordered quotes, padded code.
rt::RichTextBuilders builders_for(const Look& look, const std::shared_ptr<int>& paragraphs) {
  rt::RichTextBuilders b;
  if (!look.boxed) return b;
  auto styled = [](auto fill) {
    loom::components::Div d = loom::components::div();
    fill(*d.interactivity.base_style);
    return d;
  };
  b.block_list_container = [styled] {
    return styled([](StyleRefinement& s) {
      s.display = loom::style::Display::Flex;
      s.flex_direction = loom::style::FlexDirection::Column;
      s.gap.height = loom::geometry::DefiniteLength(px(12));
    });
  };
  b.paragraph = [styled, paragraphs] {
    ++*paragraphs;
    return styled([](StyleRefinement& s) { s.padding.top = loom::geometry::DefiniteLength(px(2)); });
  };
  b.heading = [styled, m = look.heading_margin](rt::HeadingLevel) {
    return styled([m](StyleRefinement& s) {
      s.margin.bottom = Length(px(m));
      s.text.font_size = loom::geometry::AbsoluteLength(px(20));
    });
  };
  b.blockquote = [styled] {
    return styled([](StyleRefinement& s) {
      s.padding.left = loom::geometry::DefiniteLength(px(8));
      s.border_widths.left = loom::geometry::AbsoluteLength(px(2));
      s.border_color = color::Hsla {0.6f, 0.5f, 0.5f, 1};
    });
  };
  b.table = [styled](const rt::TableTag&) {
    return styled([](StyleRefinement& s) {
      s.display = loom::style::Display::Flex;
      s.flex_direction = loom::style::FlexDirection::Column;
      s.border_widths.top = loom::geometry::AbsoluteLength(px(1));
      s.border_color = color::Hsla {0.1f, 0.5f, 0.5f, 1};
    });
  };
  b.code_block = [styled](const rt::CodeBlockTag&, std::string_view, rt::AnyElement text) {
    loom::components::Div box = styled([](StyleRefinement& s) {
      s.padding.left = loom::geometry::DefiniteLength(px(8));
      s.background = loom::style::Background::solid(color::Hsla {0.3f, 0.2f, 0.9f, 1});
    });
    box.children.push_back(std::move(text));
    return std::move(box).into_element();
  };
  b.plain_div = [] { return loom::components::div(); };
  return b;
}

// A box the window's size that scrolls `child` by `scroll`.
loom::element::AnyElement scroller(loom::geometry::Size<loom::geometry::Pixels> size,
                                   const loom::components::ScrollHandle& scroll, loom::element::AnyElement child) {
  return loom::components::div()
      .with_id(ElementId::name("scroller"))
      .style([size](StyleRefinement& s) {
        s.size.width = Length(size.width);
        s.size.height = Length(size.height);
        s.overflow.y = loom::style::Overflow::Scroll;
      })
      .track_scroll(scroll)
      .child(std::move(child))
      .into_element();
}

struct View {
  std::string text;
  float width { 400 };
  float scroll { 0 };
  Look look;
};

// A window showing a view in a scrolled box the window's size.
struct ReplyWindow {
  RichTextWindow window;
  loom::components::ScrollHandle scroll;
  std::shared_ptr<rt::TextSelectionState> selection = std::make_shared<rt::TextSelectionState>();
  std::shared_ptr<int> paragraphs = std::make_shared<int>(0);
  // The links clicked, in order.
  std::shared_ptr<std::vector<std::string>> clicked = std::make_shared<std::vector<std::string>>();

  ReplyWindow() { selection->range = text::text_selection::SelectionRange {{0, 0, 0, 0}, {1u << 30, 0, 0, 0}}; }

  void show(const View& v) {
    const auto size = window.platform_window().content_size();
    scroll.set_offset({px(0), px(-v.scroll)});
    window.draw([v, size, this](loom::window::Window&, loom::app::App&) {
      auto text = rt::RichText(ElementId::name("reply"), xstd::SharedString(v.text))
                      .builders(builders_for(v.look, paragraphs))
                      .look_generation(v.look.generation)
                      .text_selection(selection)
                      .on_link_click([clicked = clicked](const xstd::SharedString& url, loom::window::Window&,
                                                         loom::app::App&) { clicked->emplace_back(url.view()); })
                      .into_element();
      return scroller(size, scroll, column(v.width, std::move(text)));
    });
  }
  const loom::scene::Scene& scene() { return window.platform_window().last_scene(); }
};

void expect_same_rows(const std::vector<text::text_selection::SelectionRow>& a,
                      const std::vector<text::text_selection::SelectionRow>& b, const std::string& what) {
  EXPECT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (!(a[i] == b[i])) {
      ADD_FAILURE() << what << ": row " << i << " at " << a[i].left << "," << a[i].top << " " << a[i].width << "x"
                    << a[i].height << ", fresh " << b[i].left << "," << b[i].top << " " << b[i].width << "x"
                    << b[i].height;
      return;
    }
  }
}

// The view in a new window (every block built) against `live`: the scene
// and the selection's rows over the whole reply, off-screen ones included.
void expect_as_fresh(ReplyWindow& live, const View& v, const std::string& what) {
  ReplyWindow fresh;
  fresh.show(v);
  ASSERT_FALSE(fresh.scene().text().empty()) << what;
  expect_same_scene(live.scene(), fresh.scene(), what);
  ASSERT_GT(fresh.selection->selection_rows.size(), 100u) << what;
  expect_same_rows(live.selection->selection_rows, fresh.selection->selection_rows, what);
}

TEST(RichTextBlockSlotTest, TopLevelBlocksBuiltOneByOneGiveTheWholeBuild) {
  const std::string sources[] = {
      tall_reply(),
      "text at the top <b>html</b>\n\n# Head\n\n$$x$$\n\nafter",
      "*open emphasis\n\n- list\n\nmore*",
      "| a |\n|---|\n| open table",
      "```\nopen fence",
      "<video src=\"a.mp4\"></video>\n\nText <img src=\"b.png\"> after\n\n<video src=\"c.mp4\"></video>",
  };
  for (const std::string& source : sources) {
    const auto markups = rt::markdown::markdown_to_markup(source);
    for (bool math : {false, true}) {
      rt::RichTextBuilders builders;
      if (math) builders.display_math = [](std::string_view) { return loom::components::div().into_element(); };
      const auto whole = rt::xelement::build_rich_text(markups, source, builders, {});
      const auto blocks = rt::xelement::split_top_level_blocks(markups, math);
      std::vector<rt::xelement::RichTextSpanLayout> spans;
      std::vector<rt::SpanLink> links;
      std::size_t at = 0;
      for (const auto& block : blocks) {
        EXPECT_EQ(block.begin, at) << source;
        at = block.end;
        auto built = rt::xelement::build_rich_text_block(markups, block, source, builders, {});
        spans.insert(spans.end(), built.blocks.begin(), built.blocks.end());
        links.insert(links.end(), built.links.begin(), built.links.end());
      }
      EXPECT_EQ(at, markups.size()) << source;
      ASSERT_EQ(spans.size(), whole.blocks.size()) << source;
      for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].rich_text_range, whole.blocks[i].rich_text_range) << source << " #" << i;
      }
      ASSERT_EQ(links.size(), whole.links.size()) << source;
      for (std::size_t i = 0; i < links.size(); ++i) EXPECT_EQ(links[i].utf8_range, whole.links[i].utf8_range);
    }
  }
}

// A span left open at the top level goes on styling the blocks after it,
// built one by one as in the whole build.
TEST(RichTextBlockSlotTest, ASpanOpenAcrossBlocksStylesTheBlocksAfterIt) {
  const std::string source = "ab";
  auto at = [](std::size_t i) { return rt::RichTextIx {i, i}; };
  const std::vector<rt::RichTextMarkup> markups {
      rt::Span {rt::StrongSpan {{at(0), at(2)}}},
      rt::Text {{at(0), at(1)}},
      rt::Tag {rt::ParagraphTag {{at(1), at(2)}}},
      rt::Text {{at(1), at(2)}},
      rt::TagEnd {rt::ParagraphTagEnd {at(2)}},
      rt::SpanEnd {rt::StrongSpanEnd {at(2)}},
  };
  const auto whole = rt::xelement::build_rich_text(markups, source, {}, {});
  const auto blocks = rt::xelement::split_top_level_blocks(markups, false);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[1].start.inline_counts[1], 1u);
  const auto paragraph = rt::xelement::build_rich_text_block(markups, blocks[1], source, {}, {});
  ASSERT_EQ(paragraph.cache.size(), 1u);
  ASSERT_EQ(whole.cache.size(), 2u);
  ASSERT_EQ(paragraph.cache[0].runs.size(), 1u);
  EXPECT_TRUE(paragraph.cache[0].runs[0].span_style.has_value());
  EXPECT_TRUE(paragraph.cache[0].runs[0].span_style == whole.cache[1].runs[0].span_style);
}

// The same over sources put together at random from markdown and HTML
// pieces, unbalanced ones included.
TEST(RichTextBlockSlotTest, TopLevelBlocksOfRandomSourcesGiveTheWholeBuild) {
  const std::vector<std::string> pieces {
      "# ", "## ", "text ", "*", "**", "`", "~~", "[a](http://x.io)", "<b>", "</b>", "<div>", "</div>", "<video src=\"v.mp4\">",
      "</video>", "<img src=\"i.png\">", "\n", "\n\n", "- ", "1. ", "> ", "```\n", "| a | b |\n|---|---|\n", "$x$",
      "$$\ny\n$$\n", "---\n", "  ", "- [x] ", "<span>", "</span>", "word"};
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int n = 0; n < 300; ++n) {
    std::string source;
    const int count = 1 + static_cast<int>(next() % 40);
    for (int k = 0; k < count; ++k) source += pieces[next() % pieces.size()];
    const auto markups = rt::markdown::markdown_to_markup(source);
    for (bool math : {false, true}) {
      rt::RichTextBuilders builders;
      if (math) builders.display_math = [](std::string_view) { return loom::components::div().into_element(); };
      const auto whole = rt::xelement::build_rich_text(markups, source, builders, {});
      std::vector<rt::RichTextRange> ranges;
      std::vector<rt::Utf8Range> links;
      std::vector<rt::xelement::CachedBlock> cells;
      std::size_t at = 0, elements = 0;
      for (const auto& block : rt::xelement::split_top_level_blocks(markups, math)) {
        ASSERT_EQ(block.begin, at) << source;
        at = block.end;
        const auto built = rt::xelement::build_rich_text_block(markups, block, source, builders, {});
        for (const auto& span : built.blocks) ranges.push_back(span.rich_text_range);
        for (const auto& link : built.links) links.push_back(link.utf8_range);
        cells.insert(cells.end(), built.cache.begin(), built.cache.end());
        elements += built.elements.size();
      }
      ASSERT_EQ(at, markups.size()) << source;
      EXPECT_EQ(elements, whole.root.downcast<loom::components::Div>()->children.size()) << source;
      ASSERT_EQ(cells.size(), whole.cache.size()) << source;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].text.view(), whole.cache[i].text.view()) << source;
        ASSERT_EQ(cells[i].runs.size(), whole.cache[i].runs.size()) << source;
        for (std::size_t r = 0; r < cells[i].runs.size(); ++r) {
          EXPECT_EQ(cells[i].runs[r].len, whole.cache[i].runs[r].len) << source;
          EXPECT_TRUE(cells[i].runs[r].span_style == whole.cache[i].runs[r].span_style) << source;
        }
      }
      std::vector<rt::RichTextRange> expected;
      for (const auto& span : whole.blocks) expected.push_back(span.rich_text_range);
      std::vector<rt::Utf8Range> expected_links;
      for (const auto& link : whole.links) expected_links.push_back(link.utf8_range);
      EXPECT_EQ(ranges, expected) << source;
      EXPECT_EQ(links, expected_links) << source;
    }
  }
}

// The first frame with every block built paints what the whole build
// painted before blocks were kept apart.
TEST(RichTextBlockSlotTest, AFirstFramePaintsAsTheWholeBuild) {
  const std::string source = tall_reply();
  for (bool boxed : {false, true}) {
    auto count = std::make_shared<int>(0);
    const auto builders = builders_for(Look {boxed}, count);
    RichTextWindow whole;
    auto markups = std::make_shared<const std::vector<rt::RichTextMarkup>>(rt::markdown::markdown_to_markup(source));
    whole.draw([&](loom::window::Window&, loom::app::App&) {
      return column(400, rt::xelement::build_rich_text(*markups, source, builders, {}).root);
    });
    RichTextWindow element;
    element.draw([&](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(ElementId::name("reply"), xstd::SharedString(source))
                             .builders(builders)
                             .into_element());
    });
    expect_same_scene(element.platform_window().last_scene(), whole.platform_window().last_scene(),
                      boxed ? "boxed" : "headless");
  }
}

TEST(RichTextBlockSlotTest, KeptBlocksShowAndMapAsAFreshBuildThroughScrollsTokensRestylesAndResizes) {
  for (bool boxed : {false, true}) {
    const std::string name = boxed ? "boxed " : "headless ";
    ReplyWindow live;
    View v {tall_reply(), 400, 0, Look {boxed}};
    live.show(v);
    const int built_first = *live.paragraphs;
    live.show(v);
    expect_as_fresh(live, v, name + "unchanged");
    if (boxed) {
      // Only the visible paragraphs were built again.
      EXPECT_LT(*live.paragraphs - built_first, built_first / 4) << name;
    }
    for (float scroll : {900.0f, 2600.0f, 5000.0f}) {
      v.scroll = scroll;
      live.show(v);
      expect_as_fresh(live, v, name + "scrolled to " + std::to_string(scroll));
    }
    for (int token = 0; token < 3; ++token) {
      v.text += " token";
      live.show(v);
    }
    expect_as_fresh(live, v, name + "after tokens");
    v.text += "\n\n## A new heading\n\nAnd a new paragraph";
    live.show(v);
    expect_as_fresh(live, v, name + "after new blocks");
    // Edits above and in the middle move or change the blocks after them.
    v.text = "An introduction *above* it all.\n\n" + v.text;
    live.show(v);
    expect_as_fresh(live, v, name + "text added above");
    v.text.replace(v.text.find("Section 20"), 10, "Section twenty, renamed with a longer title");
    live.show(v);
    expect_as_fresh(live, v, name + "a heading changed in the middle");
    v.look.heading_margin = 20;
    ++v.look.generation;
    live.show(v);
    expect_as_fresh(live, v, name + "restyled");
    v.width = 330;
    // The resized frame asks for one more, which measures every kept block
    // again.
    int renders = *live.window.renders;
    live.show(v);
    EXPECT_GE(*live.window.renders - renders, 2) << name;
    renders = *live.window.renders;
    live.show(v);
    EXPECT_EQ(*live.window.renders - renders, 1) << name;
    expect_as_fresh(live, v, name + "resized");
    v.scroll = 900;
    live.show(v);
    expect_as_fresh(live, v, name + "resized and scrolled");
  }
}

// A block whose look changed without a new look generation measures to
// another size once visible; the next frames settle on the fresh layout.
TEST(RichTextBlockSlotTest, AVisibleBlockOfAnotherSizeIsMeasuredAgain) {
  ReplyWindow live;
  View v {tall_reply(), 400, 0, Look {}};
  live.show(v);
  live.show(v);
  v.look.heading_margin = 30;
  live.show(v);
  for (int i = 0; i < 4; ++i) live.window.frame();
  ReplyWindow fresh;
  fresh.show(v);
  expect_same_scene(live.scene(), fresh.scene(), "settled");
}

// A drag from the first line to a block far below the window (not built in
// the frame the drag ran on) selects and copies what a fresh build does.
TEST(RichTextBlockSlotTest, ADragIntoBlocksOffScreenSelectsAndCopiesTheWholeRange) {
  const std::string source = tall_reply();
  auto drag = [&](bool kept) {
    auto window = std::make_unique<RichTextWindow>();
    auto selection = std::make_shared<rt::TextSelectionState>();
    auto count = std::make_shared<int>(0);
    const auto builders = builders_for(Look {}, count);
    auto root = [&, selection](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(ElementId::name("reply"), xstd::SharedString(source))
                             .builders(builders)
                             .text_selection(selection)
                             .into_element());
    };
    window->draw(root);
    if (kept) window->draw(root);
    const float below = window->platform_window().content_size().height.value * 4;
    window->press(30, 10);
    window->move_to(120, below);
    window->release(120, below);
    EXPECT_TRUE(window->dispatch(::headless::rich_text::Copy {}));
    const auto& entries = window->platform().clipboard_contents().entries;
    std::string copied = entries.empty() ? "" : std::get<loom::platform::ClipboardString>(entries.front()).text;
    return std::pair(selection->range, copied);
  };
  const auto fresh = drag(false);
  const auto kept = drag(true);
  ASSERT_TRUE(fresh.first.has_value());
  EXPECT_GT(fresh.second.size(), 2000u);
  EXPECT_EQ(kept.first, fresh.first);
  EXPECT_EQ(kept.second, fresh.second);
}

// `count` headed paragraphs, each wrapping over lines and holding a link.
std::string linked_sections(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    out += "## Section " + n + "\n\nA paragraph with [a link](https://x.io/" + n +
           ") that wraps over more than one line in a column this narrow, number " + n + ".\n\n";
  }
  return out;
}

// The links clicked over a grid across the window, in order.
std::vector<std::string> click_grid(ReplyWindow& window) {
  window.clicked->clear();
  const float height = window.window.platform_window().content_size().height.value;
  for (float y = 5; y < height; y += 30)
    for (float x : {60.0f, 140.0f}) {
      // Pressed and released within one frame: the links are searched in
      // the layout that frame laid out.
      window.window.press(x, y);
      window.window.release(x, y);
    }
  return *window.clicked;
}

// The links under the pointer are searched through the blocks' bounds as
// they stand in the frame the pointer is in, however far the kept blocks
// were scrolled since they were last searched.
TEST(RichTextBlockSlotTest, LinksClickedAfterScrollsAreTheLinksAFreshWindowFindsThere) {
  // Blocks that are all kept (no embedded HTML, which is built every frame).
  const std::string source = linked_sections(60);
  View v {source, 400, 0, Look {}};
  ReplyWindow live;
  live.show(v);
  live.show(v);
  // A first search builds the index of the blocks where they stand now.
  live.window.press(60, 5);
  live.window.release(60, 5);
  for (float scroll : {900.0f, 2600.0f}) {
    v.scroll = scroll;
    live.show(v);
    ReplyWindow fresh;
    fresh.show(v);
    const auto expected = click_grid(fresh);
    EXPECT_FALSE(expected.empty()) << scroll;
    EXPECT_EQ(click_grid(live), expected) << "scrolled to " << scroll;
  }
}

// A reply many screens tall lets the layout of its part far from view go
// and makes it again once that part comes within the pointer's reach,
// after a jump as after a scroll: what each frame paints, the selection
// painted in view, the text copied, the links clicked and drags that leave
// the window stay those of a fresh window.
TEST(RichTextBlockSlotTest, AReplyManyScreensTallShowsAsAFreshBuildWhereverItIsScrolled) {
  const std::string source = linked_sections(520);
  View v {source, 400, 0, Look {}};
  ReplyWindow live;
  live.show(v);
  live.show(v);
  const float height = live.window.platform_window().content_size().height.value;
  auto rows_in_view = [height](const ReplyWindow& w) {
    std::vector<text::text_selection::SelectionRow> out;
    for (const auto& row : w.selection->selection_rows)
      if (row.top + row.height > 0 && row.top < height) out.push_back(row);
    return out;
  };
  // The whole reply copied: a click gives the text the focus, and the
  // selection is then widened to everything again.
  auto copied = [](ReplyWindow& w) {
    w.window.press(380, 5);
    w.window.release(380, 5);
    w.selection->range = ReplyWindow().selection->range;
    EXPECT_TRUE(w.window.dispatch(::headless::rich_text::Copy {}));
    const auto& entries = w.window.platform().clipboard_contents().entries;
    return entries.empty() ? std::string() : std::get<loom::platform::ClipboardString>(entries.front()).text;
  };
  // A drag from a line in view to a pointer far outside the window.
  auto drag = [](ReplyWindow& w, float from, float to) {
    w.window.press(30, from);
    w.window.move_to(120, to);
    w.window.release(120, to);
    w.window.frame();
    return w.selection->range;
  };
  // To the end, back to the top in one jump, then to the middle.
  for (float scroll : {55000.0f, 0.0f, 28000.0f}) {
    v.scroll = scroll;
    // The whole reply selected again (the last clicks put a caret).
    live.selection->range = ReplyWindow().selection->range;
    live.show(v);
    ReplyWindow fresh;
    fresh.show(v);
    const std::string what = "scrolled to " + std::to_string(scroll);
    expect_same_scene(live.scene(), fresh.scene(), what);
    // The far part holds no layout, so it paints no selection.
    EXPECT_LT(live.selection->selection_rows.size(), fresh.selection->selection_rows.size() * 3 / 4) << what;
    ASSERT_GT(rows_in_view(fresh).size(), 10u) << what;
    expect_same_rows(rows_in_view(live), rows_in_view(fresh), what);
    const std::string text = copied(fresh);
    EXPECT_EQ(text.size(), source.size()) << what;
    EXPECT_EQ(copied(live), text) << what;
    const auto links = click_grid(fresh);
    EXPECT_FALSE(links.empty()) << what;
    EXPECT_EQ(click_grid(live), links) << what;
    for (const auto& [from, to] : {std::pair(10.0f, 4 * height), std::pair(height - 10, -3 * height)}) {
      live.show(v);
      fresh.show(v);
      const auto expected = drag(fresh, from, to);
      ASSERT_TRUE(expected.has_value()) << what;
      EXPECT_EQ(drag(live, from, to), expected) << what << ", dragged to " << to;
    }
  }
}

// A long text shown for the first time (a long reply opened) is built a
// part a frame, in order, each frame asking for the next; then it stands
// whole, as in a window that waited for it, its end where the pointer
// finds it.
TEST(RichTextBlockSlotTest, ALongTextShownFirstIsBuiltOverAFewFramesInOrder) {
  std::string source;
  for (int i = 0; i < 4100; ++i) source += "Paragraph " + std::to_string(i) + ".\n\n";
  View v {source, 400, 0, Look {}};
  ReplyWindow live;
  live.show(v);
  const int first_frame = *live.paragraphs;
  EXPECT_GT(first_frame, 100);
  EXPECT_LT(first_frame, 4100);
  // The frames it asked for build the rest.
  int frames = 0;
  while (*live.paragraphs < 4100 && frames < 10) {
    live.window.frame();
    ++frames;
  }
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, 3);
  for (float scroll : {0.0f, 1.0e7f}) {
    v.scroll = scroll;
    live.show(v);
    ReplyWindow settled;
    settled.show(v);
    for (int i = 0; i < 4; ++i) settled.window.frame();
    settled.show(v);
    expect_same_scene(live.scene(), settled.scene(), "scrolled to " + std::to_string(scroll));
  }
  // Scrolled past the end (held at it): the last lines are the last
  // paragraphs.
  const float height = live.window.platform_window().content_size().height.value;
  live.window.click(30, height - 20);
  ASSERT_TRUE(live.selection->range.has_value());
  EXPECT_GT(live.selection->range->start.utf8_ix, source.size() * 9 / 10);
}

// The same text as a chat's list holds it, above an item taller than the
// list: measured there (in the list's overdraw) without being shown, it
// takes about its height, not the height of the part built; a list that
// shows it measures its first frames a part at a time too, and once built
// the text is as tall as it stands whole.
TEST(RichTextBlockSlotTest, ALongTextInAListTakesAboutItsHeightWhileItIsBuilt) {
  std::string source;
  for (int i = 0; i < 4100; ++i) source += "Paragraph " + std::to_string(i) + ".\n\n";
  RichTextWindow window;
  auto paragraphs = std::make_shared<int>(0);
  loom::components::ListState state(2, loom::components::ListAlignment::Bottom, px(1024));
  const auto size = window.platform_window().content_size();
  auto root = [&, size](loom::window::Window&, loom::app::App&) {
    return loom::components::list(state, [&, size](std::size_t ix, loom::window::Window&, loom::app::App&) {
             if (ix == 1) {
               return loom::components::div()
                   .style([size](StyleRefinement& s) {
                     s.size.width = Length(px(400));
                     s.size.height = Length(px(size.height.value + 200));
                   })
                   .into_element();
             }
             return column(400, rt::RichText(ElementId::name("reply"), xstd::SharedString(source))
                                    .builders(builders_for(Look {}, paragraphs))
                                    .into_element());
           })
        .with_style([size](StyleRefinement& s) {
          s.size.width = Length(px(400));
          s.size.height = Length(size.height);
        })
        .into_element();
  };
  auto measured = [&] {
    auto items = state.borrow_mut();
    const auto& item = items->items.at(0);
    const auto* m = std::get_if<loom::components::ListStateItem::Measured>(&item.state);
    return m ? m->size.height.value : -1.0f;
  };
  window.draw(root);
  for (int i = 0; i < 4; ++i) window.frame();
  const float while_built = measured();
  // Shown: built in parts over the first frames, then whole.
  state.borrow_mut()->scroll_anchor = loom::components::ListOffset {0, px(0)};
  window.draw(root);
  const float first_shown = measured();
  for (int i = 0; i < 6; ++i) window.draw(root);
  const float whole = measured();
  EXPECT_GT(whole, 4100 * 30.0f);
  EXPECT_NE(first_shown, whole);
  EXPECT_GT(while_built, whole * 0.75f);
  EXPECT_LT(while_built, whole * 1.25f);
}

// At a fractional scale a block's rounded height depends on where it stands;
// measured again on its own it may come out a device pixel off. The window
// still settles: once the blocks are kept, a frame asks for no other.
TEST(RichTextBlockSlotTest, KeptBlocksSettleAtAFractionalScale) {
  ReplyWindow live;
  live.window.platform_window().set_scale_factor(1.25f);
  live.window.update([](loom::window::Window& w, loom::app::App& app) { w.bounds_changed(app); });
  View v {tall_reply(), 400, 0, Look {}};
  live.show(v);
  live.show(v);
  for (float scroll = 0; scroll < 3000; scroll += 97.3f) {
    v.scroll = scroll;
    live.show(v);
    live.show(v);
    for (int i = 0; i < 3; ++i) {
      const int renders = *live.window.renders;
      live.show(v);
      EXPECT_EQ(*live.window.renders - renders, 1) << "scrolled to " << scroll << ", frame " << i;
    }
  }
}

// An edit that keeps every position (the same number of bytes) still lays
// the edited block out again for hit tests and selection.
TEST(RichTextBlockSlotTest, AnEditOfTheSameLengthMapsAsAFreshBuild) {
  const std::string before = "iiii iiii WWWW cat\n\nmore text below\n\nand more";
  const std::string after = "WWWW iiii iiii cat\n\nmore text below\n\nand more";
  ASSERT_EQ(before.size(), after.size());
  ReplyWindow live;
  View v {before, 400, 0, Look {}};
  live.show(v);
  live.show(v);
  v.text = after;
  live.show(v);
  live.show(v);
  ReplyWindow fresh;
  fresh.show(v);
  expect_same_scene(live.scene(), fresh.scene(), "edited");
  ASSERT_FALSE(fresh.selection->selection_rows.empty());
  expect_same_rows(live.selection->selection_rows, fresh.selection->selection_rows, "edited");
  // A double click on the second word selects it in both.
  for (ReplyWindow* w : {&live, &fresh}) w->window.click(60, 12, 2);
  ASSERT_TRUE(fresh.selection->range.has_value());
  EXPECT_EQ(live.selection->range, fresh.selection->range);
}

// An element that keeps a token in its element state: a new one each time
// the state is made, the same one while it is kept.
struct StateToken {
  struct RequestLayoutState {};
  struct PrepaintState {};
  std::shared_ptr<std::vector<int>> seen;
  std::shared_ptr<int> made;

  std::optional<ElementId> id() const { return ElementId::name("state-token"); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& gid, loom::window::Window& w, loom::app::App& app) {
    seen->push_back(w.with_element_state<int>(*gid, [&](std::optional<int> kept, loom::window::Window&) {
      const int token = kept ? *kept : ++*made;
      return std::pair(token, token);
    }));
    loom::style::Style style;
    style.size = {Length(px(10)), Length(px(10))};
    return {w.request_layout(style, {}, app), {}};
  }
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, loom::geometry::Bounds<loom::geometry::Pixels>,
                         RequestLayoutState&, loom::window::Window&, loom::app::App&) {
    return {};
  }
  void paint(const std::optional<loom::element::GlobalElementId>&, loom::geometry::Bounds<loom::geometry::Pixels>,
             RequestLayoutState&, PrepaintState&, loom::window::Window&, loom::app::App&) {}
};

// A code block scrolled out of view is not built, but the element states
// of its last build (its copy button's) stay for when it comes back.
TEST(RichTextBlockSlotTest, ABlockScrolledAwayKeepsItsElementStates) {
  auto seen = std::make_shared<std::vector<int>>();
  auto made = std::make_shared<int>(0);
  RichTextWindow window;
  loom::components::ScrollHandle scroll;
  // One code block, then paragraphs many windows tall.
  std::string source = "```rust\nfn main() {}\n```\n\n";
  for (int i = 0; i < 200; ++i) source += "Paragraph " + std::to_string(i) + " of the reply.\n\n";
  auto show = [&](float offset) {
    seen->clear();
    scroll.set_offset({px(0), px(-offset)});
    const auto size = window.platform_window().content_size();
    window.draw([&, size](loom::window::Window&, loom::app::App&) {
      rt::RichTextBuilders b;
      b.code_block = [seen, made](const rt::CodeBlockTag&, std::string_view, rt::AnyElement text) {
        loom::components::Div box = loom::components::div();
        box.children.push_back(std::move(text));
        box.children.push_back(loom::element::make_element(StateToken {seen, made}));
        return std::move(box).into_element();
      };
      auto text = rt::RichText(ElementId::name("reply"), xstd::SharedString(source)).builders(std::move(b)).into_element();
      return scroller(size, scroll, column(400, std::move(text)));
    });
    return *seen;
  };
  auto only = [](const std::vector<int>& tokens, int token) {
    return !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [&](int t) { return t == token; });
  };
  EXPECT_TRUE(only(show(0), 1));  // built in the tree
  EXPECT_TRUE(only(show(0), 1));  // kept and built where it stands
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(show(5000).empty()) << "built while out of view";
  EXPECT_TRUE(only(show(0), 1));
  EXPECT_EQ(*made, 1);
}

}  // namespace
}  // namespace headless::tests
