/*
 * Renders code blocks in a test window and checks the element tree, the highlight runs and the log
 * they leave. Most tests put a syntax manager into the app as a global first, because rendering
 * looks it up there, then render a block made by the small helpers. The runs are kept in the span
 * layout handed to the block, not in the block itself, so a test that holds on to the layout can
 * see what one frame leaves for the next. Counting the parser's log records tells a fresh
 * highlight from a reused one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "headless/components/code_block/code_block.h"
#include "headless/components/code_block/highlight.h"
#include "loom/app/app.h"
#include "loom/tests/element_fixture.h"
#include "loom/text/span.h"
#include "syntax/syntax_manager.h"
#include "xlog/xlog.h"

namespace headless::components::code_block {
namespace code_block_test {

using loom::app::App;
using loom::element::ElementId;
using loom::window::Window;
using syntax::SyntaxKind;

// Every kind built: a block highlights in the frame that first draws it.
const syntax::SyntaxManager& built_manager() {
  // Built once, on the first call, and shared by the tests after that. Tests that need other
  // colours change a copy, so the shared one stays as built.
  static const syntax::SyntaxManager m = [] {
    syntax::SyntaxManager manager = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
    (void)manager.configurations->build_all();
    return manager;
  }();
  return m;
}

// The block stores its language as a plain byte, so the enum has to be cast.
std::uint8_t byte(SyntaxKind kind) { return static_cast<std::uint8_t>(kind); }

// The layout is passed in rather than made here, so that a caller can keep it and read the runs
// after the block is gone.
CodeBlock block(std::string text, std::uint8_t language, loom::text::SpanLayout layout) {
  CodeBlock b = CodeBlock::make(ElementId::name("code"));
  b.text = std::move(text);
  b.language = language;
  b.span_layout = std::move(layout);
  return b;
}

// The rendered tree: the outer box, its header and its body.
struct Rendered {
  // These point into the element given to parts() and are valid only while it lives. A null marks
  // a piece that was not found.
  loom::components::Div* outer { nullptr };
  loom::components::Div* header { nullptr };
  loom::components::Div* body { nullptr };
  std::string label;
};

// Reads the tree by position: child 0 of the outer box is the header and child 1 the body. Any
// other child count leaves both null, so check them before use.
Rendered parts(loom::element::AnyElement& element) {
  Rendered r;
  r.outer = element.downcast<loom::components::Div>();
  if (!r.outer || r.outer->children.size() != 2) return r;
  r.header = r.outer->children[0].downcast<loom::components::Div>();
  r.body = r.outer->children[1].downcast<loom::components::Div>();
  if (r.header && !r.header->children.empty()) {
    // The label is copied out as a string, and stays empty if the header's first child is not a
    // span.
    if (auto* label = r.header->children[0].downcast<loom::text::Span>()) r.label = std::string(label->text().view());
  }
  return r;
}

// Counts the parser's records captured so far. The total only grows during a capture, so a step
// that highlights again shows as one more.
std::size_t flatten_records(const xlog::ScopedCapture& capture) {
  std::size_t n = 0;
  for (const auto& r : capture.records()) n += r.target == "syntax::syntax_parser" ? 1 : 0;
  return n;
}

TEST(CodeBlock, RendersAHeaderWithTheLabelAndABodyOnTheThemesBackground) {
  loom::tests::ElementWindow w;
  w.frame([](Window& win, App& app) {
    // The built-in themes leave the editor colours to the kits; this one sets them.
    syntax::SyntaxManager manager = built_manager();
    // Changes the local copy only. The background set here is the value expected on the body
    // below.
    manager.theme.background = color::Hsla {0.5f, 0.5f, 0.2f, 1};
    manager.theme.color = color::Hsla {0.1f, 0.5f, 0.9f, 1};
    app.set_global(std::move(manager));
    CodeBlock b = block("{\"a\": 1}", byte(SyntaxKind::Json), loom::text::new_span_layout());
    // The trailing element becomes the header's second child, which is why two children are
    // expected there.
    b.header_trailing = loom::text::span("Copy");
    b.outer_style_modifiers = {{loom::style::modifier([](loom::style::StyleRefinement r) {
      r.opacity = 0.5f;
      return r;
    })}};
    auto element = b.render(win, app);
    // The element needs a name of its own, as the pointers in the result reach into it.
    Rendered r = parts(element);
    // A failed ASSERT leaves only this lambda, which is enough to keep the null pointers from
    // being read below.
    ASSERT_TRUE(r.outer && r.header && r.body);
    EXPECT_EQ(r.outer->id(), ElementId::name("code"));
    EXPECT_EQ(r.outer->interactivity.base_style->opacity, 0.5f);
    EXPECT_EQ(r.label, std::string(syntax::display_label(SyntaxKind::Json)));
    ASSERT_EQ(r.header->children.size(), 2u);
    EXPECT_EQ(r.header->interactivity.base_style->display, loom::style::Display::Flex);
    EXPECT_EQ(r.header->interactivity.base_style->justify_content, loom::style::AlignContent::SpaceBetween);
    EXPECT_EQ(r.body->interactivity.base_style->background,
              loom::style::Background::solid(color::Hsla {0.5f, 0.5f, 0.2f, 1}));
    ASSERT_EQ(r.body->children.size(), 1u);
    EXPECT_NE(r.body->children[0].downcast<loom::text::Span>(), nullptr);

    // Without them the body keeps what its modifiers give.
    app.set_global(built_manager());
    auto plain = block("{}", byte(SyntaxKind::Json), loom::text::new_span_layout()).render(win, app);
    // With no background in the theme the style holds no value at all, rather than some default
    // colour.
    EXPECT_FALSE(parts(plain).body->interactivity.base_style->background.has_value());
  });
}

// Uses one layout for all renders and changes one input at a time, so each step of the count has a
// single cause.
TEST(CodeBlock, RunsStayInTheLayoutCellUntilTheTextLanguageOrThemeChanges) {
  loom::tests::ElementWindow w;
  xlog::ScopedCapture capture;
  auto layout = loom::text::new_span_layout();
  auto render = [&](std::string text, SyntaxKind kind) {
    // The element is dropped at once; what survives into the next frame is in the layout.
    w.frame([&](Window& win, App& app) { (void)block(text, byte(kind), layout).render(win, app); });
  };
  w.frame([](Window&, App& app) { app.set_global(built_manager()); });
  render("fn main() {}", SyntaxKind::Rust);
  EXPECT_EQ(flatten_records(capture), 1u);
  const auto* runs = highlighted_runs(*layout);
  ASSERT_NE(runs, nullptr);
  // A copy, since the pointer leads into the layout, whose runs a later render may replace.
  const auto first = *runs;
  render("fn main() {}", SyntaxKind::Rust);
  // Same text, language and theme: the count stays at 1, so the stored runs were used again.
  EXPECT_EQ(flatten_records(capture), 1u);
  EXPECT_EQ(*highlighted_runs(*layout), first);
  render("fn main() { 1 }", SyntaxKind::Rust);
  EXPECT_EQ(flatten_records(capture), 2u);
  // The text is the one just rendered, so the language byte alone forces the new highlight.
  render("fn main() { 1 }", SyntaxKind::Json);
  EXPECT_EQ(flatten_records(capture), 3u);
  // Replaces the theme inside the global manager and leaves its configurations as they are.
  w.frame([](Window&, App& app) { app.global_mut<syntax::SyntaxManager>().theme = syntax::default_dark_syntax_theme(); });
  render("fn main() { 1 }", SyntaxKind::Json);
  EXPECT_EQ(flatten_records(capture), 4u);
}

TEST(CodeBlock, AKindNotBuiltYetShowsUnstyledUntilItsBuildOnAPoolThreadIsDone) {
  loom::tests::ElementWindow w;
  auto layout = loom::text::new_span_layout();
  auto render = [&] {
    w.frame([&](Window& win, App& app) { (void)block("fn main() {}", byte(SyntaxKind::Rust), layout).render(win, app); });
  };
  // Unlike built_manager(), this one has built no configurations, so the first render meets a kind
  // that is not ready.
  w.frame([](Window&, App& app) { app.set_global(syntax::build_syntax_manager(syntax::default_light_syntax_theme())); });
  render();
  EXPECT_EQ(highlighted_runs(*layout), nullptr);
  render();
  // A second frame does not help by itself: the build has to run first, which happens in
  // run_until_parked().
  EXPECT_EQ(highlighted_runs(*layout), nullptr);
  w.cx.run_until_parked();
  render();
  ASSERT_NE(highlighted_runs(*layout), nullptr);
  // More than one run shows that styles were applied; plain text would give a single run.
  EXPECT_GT(highlighted_runs(*layout)->size(), 1u);
}

// A missing name and an unknown one both end as kNoLanguage, so neither is an error.
TEST(CodeBlock, AFencesSyntaxNameGivesItsLanguageByte) {
  EXPECT_EQ(language_byte(std::nullopt), kNoLanguage);
  EXPECT_EQ(language_byte(xstd::SharedString("rust")), static_cast<std::uint8_t>(SyntaxKind::Rust));
  EXPECT_EQ(language_byte(xstd::SharedString("no-such-language")), kNoLanguage);
}

TEST(CodeBlock, NoLanguageShowsPlainAndAnEmptyTextOneEmptyRun) {
  loom::tests::ElementWindow w;
  // Starts before the frame so that it covers both renders, including the empty text.
  xlog::ScopedCapture capture;
  w.frame([](Window& win, App& app) {
    app.set_global(built_manager());
    auto layout = loom::text::new_span_layout();
    auto element = block("some text", kNoLanguage, layout).render(win, app);
    EXPECT_EQ(parts(element).label, "Plain");
    // Highlighted as Plain would be: parsed, nothing captured, the whole
    // text one run in the code style.
    ASSERT_NE(highlighted_runs(*layout), nullptr);
    // One run without a style over bytes 0 to 9, the length of "some text".
    EXPECT_EQ(*highlighted_runs(*layout), (std::vector<FlattenedRun> {{{}, 0, 9}}));

    auto empty = loom::text::new_span_layout();
    auto json = block("", byte(SyntaxKind::Json), empty).render(win, app);
    ASSERT_NE(highlighted_runs(*empty), nullptr);
    EXPECT_EQ(*highlighted_runs(*empty), (std::vector<FlattenedRun> {{{}, 0, 0}}));
    // Even an empty text keeps its one child in the body.
    EXPECT_EQ(parts(json).body->children.size(), 1u);
  });
  // Runs were stored for both blocks, yet neither left a parser record.
  EXPECT_EQ(flatten_records(capture), 0u);
}

TEST(CodeBlock, ALanguageWithoutAGrammarIsShownUnstyled) {
  loom::tests::ElementWindow w;
  w.frame([](Window& win, App& app) {
    app.set_global(syntax::SyntaxManager {});
    auto layout = loom::text::new_span_layout();
    auto element = block("fn main() {}", byte(SyntaxKind::Rust), layout).render(win, app);
    // Null here means no runs were stored, which differs from the single plain run of a block
    // without a language. The label still comes from the language byte.
    EXPECT_EQ(highlighted_runs(*layout), nullptr);
    EXPECT_EQ(parts(element).label, std::string(syntax::display_label(SyntaxKind::Rust)));
  });
}

TEST(CodeBlock, ABlockLaysOutAndPaintsInAWindowFrame) {
  loom::tests::ElementWindow w;
  w.frame([](Window& win, App& app) {
    app.set_global(built_manager());
    auto element = block("{\"a\": [1, 2]}", byte(SyntaxKind::Json), loom::text::new_span_layout()).into_element();
    const loom::geometry::Size<loom::element::AvailableSpace> space {
        loom::element::AvailableSpace::definite(loom::geometry::px(400)),
        loom::element::AvailableSpace::definite(loom::geometry::px(300))};
    // Prepaint has to come before paint. Nothing is compared afterwards; the test passes if both
    // steps run through.
    element.prepaint_as_root({}, space, win, app);
    element.paint(win, app);
  });
}

TEST(CodeBlockDeathTest, AHostGrammarTheParserRefusesStopsTheProgram) {
  // A language record of an ABI no runtime accepts.
  alignas(8) static const std::array<std::uint32_t, 64> refused {9999};
  // The window and manager are made inside the lambda, so they exist only in the process that is
  // expected to die. The record is static and needs no capture.
  auto run = [] {
    loom::tests::ElementWindow w;
    w.frame([](Window& win, App& app) {
      syntax::SyntaxManager manager;
      auto config = std::make_shared<syntax::HighlightConfiguration>();
      config->kind = SyntaxKind::Json;
      // Only the first word of the record is set, and the cast passes it off as a grammar.
      config->grammar = reinterpret_cast<const TSLanguage*>(refused.data());
      // The table holds this one entry under Json, so rendering a Json block is sure to pick the
      // refused grammar.
      manager.configurations = syntax::ConfigurationTable::of({{SyntaxKind::Json, std::move(config)}});
      app.set_global(std::move(manager));
      (void)block("{}", byte(SyntaxKind::Json), loom::text::new_span_layout()).render(win, app);
    });
  };
  EXPECT_DEATH(run(), "Error loading language");
}

TEST(CodeBlockDeathTest, AMissingSyntaxManagerStopsTheProgram) {
  auto run = [] {
    loom::tests::ElementWindow w;
    w.frame([](Window& win, App& app) { (void)block("{}", 0, loom::text::new_span_layout()).render(win, app); });
  };
  // No manager was set as a global, and the message on stderr has to name the missing type.
  EXPECT_DEATH(run(), "SyntaxManager");
}

}  // namespace code_block_test
}  // namespace headless::components::code_block
