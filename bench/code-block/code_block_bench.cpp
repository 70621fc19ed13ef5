// Highlighting Rust code in a code block.
//
// Highlight level (the code block's own work, no shaping):
//   - the whole of a 10,000-line file parsed and queried from scratch, which
//     is what every streamed token cost while the block re-highlighted its
//     text whole on each change;
//   - the first render of a 10,000-line block (cold: parse, the rows near
//     the window queried, styled, flattened, text runs);
//   - one line, and one token, appended to a 10,000-line block whose end is
//     in view: the rope and the tree edited, the tree parsed again
//     incrementally, the rows near the window queried and styled again.
// Frame level (real shaper, layout and paint): the first frame of a
// 10,000-line block, and the frame after one line is appended while the
// block's end is in view, as a streamed reply that follows its tail.
// Targets: cold under 150 ms, one appended line under 2 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_window.h"
#include "common/brief_run.h"
#include "headless/components/code_block/code_block.h"
#include "headless/components/code_block/highlight.h"
#include "headless/components/code_block/highlight_cache.h"
#include "loom/tests/element_fixture.h"
#include "rope/rope.h"
#include "syntax/syntax_manager.h"

namespace {

using headless::components::code_block::ByteRange;
using headless::components::code_block::CodeBlock;
using headless::components::code_block::HighlightCache;
using loom::app::App;
using loom::window::Window;

constexpr std::uint8_t kRust = static_cast<std::uint8_t>(syntax::SyntaxKind::Rust);

// One item of varied Rust, 22 lines: a doc comment, attributes, generics,
// macros (which inject Rust into themselves), strings, numbers, comments.
std::string rust_item(int i) {
  const std::string n = std::to_string(i);
  return "/// Adds the weights of item " + n + ".\n"
         "#[derive(Debug, Clone, PartialEq)]\n"
         "pub struct Item" + n + "<T: Clone> {\n"
         "    name: String,\n"
         "    weights: Vec<T>,\n"
         "    limit: u64,\n"
         "}\n"
         "\n"
         "impl<T: Clone + Into<f64>> Item" + n + "<T> {\n"
         "    pub fn total(&self) -> f64 {\n"
         "        let mut sum = 0.0_f64; // running total\n"
         "        for w in self.weights.iter().cloned() {\n"
         "            sum += w.into() * " + n + ".5;\n"
         "        }\n"
         "        if sum > self.limit as f64 {\n"
         "            println!(\"item {} over the limit: {:.2}\", self.name, sum);\n"
         "        }\n"
         "        assert!(sum >= 0.0, \"negative total in {}\", \"" + n + "\");\n"
         "        sum\n"
         "    }\n"
         "}\n"
         "\n";
}

std::string rust_file(int lines) {
  std::string out;
  for (int i = 0, line = 0; line < lines; ++i, line += 22) out += rust_item(i);
  return out;
}

const std::string& ten_thousand_lines() {
  static const std::string text = rust_file(10000);
  return text;
}

const syntax::SyntaxManager& manager() {
  static const syntax::SyntaxManager m = [] {
    syntax::SyntaxManager built = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
    (void)built.configuration(syntax::SyntaxKind::Rust);
    return built;
  }();
  return m;
}

// The bytes of the last `rows` rows: the rows near the window when the
// block's end is in view.
ByteRange last_rows(const rope::Rope& rope, std::size_t rows) {
  const std::size_t lines = rope.line_count();
  return {rope.line_start(lines > rows ? lines - rows : 0), rope.size()};
}

// Two screens of 20-pixel rows in a 1,000-pixel window: what the block
// queries with its end in view.
constexpr std::size_t kNearRows = 100;

void BM_RehighlightWholeTenThousandLines(benchmark::State& state) {
  using namespace headless::components::code_block;
  const rope::Rope rope(ten_thousand_lines());
  const syntax::RopeSlice code {&rope, 0, rope.size()};
  const syntax::HighlightConfiguration& config = *manager().configuration(syntax::SyntaxKind::Rust);
  std::size_t runs = 0;
  for (auto _ : state) {
    auto tree = parse_host(config.grammar, code, nullptr);
    auto spans = collect_highlight_spans(manager(), config, code, *tree, {0, code.size()});
    runs = flatten_style_records(style_records(spans, manager().theme, code.size()), code.size()).size();
    benchmark::DoNotOptimize(runs);
  }
  state.counters["runs"] = double(runs);
  state.counters["bytes"] = double(code.size());
}
BENCHMARK(BM_RehighlightWholeTenThousandLines)->Unit(benchmark::kMillisecond);

void BM_HighlightTenThousandLinesCold(benchmark::State& state) {
  const xstd::SharedString text(ten_thousand_lines());
  for (auto _ : state) {
    HighlightCache cache;
    headless::components::code_block::update_text(cache, manager(), text, kRust);
    headless::components::code_block::update_runs(cache, manager(), {0, cache.rope.line_start(kNearRows)});
    benchmark::DoNotOptimize(cache.runs);
  }
}
BENCHMARK(BM_HighlightTenThousandLinesCold)->Unit(benchmark::kMillisecond);

// The render of a fresh block (the rows of three screens from its top).
void BM_RenderTenThousandLinesCold(benchmark::State& state) {
  loom::tests::ElementWindow w;
  w.frame([](Window&, App& app) { app.set_global(manager()); });
  const xstd::SharedString text(ten_thousand_lines());
  for (auto _ : state) {
    auto layout = loom::text::new_span_layout();
    w.frame([&](Window& win, App& app) {
      CodeBlock b = CodeBlock::make(loom::element::ElementId::name("code"));
      b.text = text;
      b.language = kRust;
      b.span_layout = layout;
      benchmark::DoNotOptimize(b.render(win, app));
    });
  }
}
BENCHMARK(BM_RenderTenThousandLinesCold)->Unit(benchmark::kMillisecond);

// Appends the pieces in turn, one per iteration, to a block of `lines`
// lines with its end in view.
void append_and_highlight(benchmark::State& state, const std::vector<std::string_view>& pieces, int lines = 10000) {
  std::string text = lines == 10000 ? ten_thousand_lines() : rust_file(lines);
  HighlightCache cache;
  headless::components::code_block::update_text(cache, manager(), xstd::SharedString(text), kRust);
  headless::components::code_block::update_runs(cache, manager(), last_rows(cache.rope, kNearRows));
  std::size_t i = 0;
  double parse_us = 0;
  for (auto _ : state) {
    state.PauseTiming();
    text += pieces[i++ % pieces.size()];
    xstd::SharedString next(text);
    state.ResumeTiming();
    const auto started = std::chrono::steady_clock::now();
    headless::components::code_block::update_text(cache, manager(), next, kRust);
    const auto parsed = std::chrono::steady_clock::now();
    headless::components::code_block::update_runs(cache, manager(), last_rows(cache.rope, kNearRows));
    parse_us += std::chrono::duration<double, std::micro>(parsed - started).count();
    benchmark::DoNotOptimize(cache.runs);
  }
  state.counters["full_parses"] = double(cache.full_parses);
  state.counters["parse_us"] = parse_us / static_cast<double>(state.iterations());
}

// A line as a stream writes it: whole, or token by token.
const std::vector<std::string_view> kLine {"const LIMIT: u64 = 42; // a limit\n"};
const std::vector<std::string_view> kTokens {"const", " LIMIT", ":", " u64", " =", " 42", ";", " //", " a", " limit\n"};

void BM_AppendLineToTenThousandLines(benchmark::State& state) { append_and_highlight(state, kLine); }
BENCHMARK(BM_AppendLineToTenThousandLines)->Unit(benchmark::kMicrosecond);

void BM_AppendTokenToTenThousandLines(benchmark::State& state) { append_and_highlight(state, kTokens); }
BENCHMARK(BM_AppendTokenToTenThousandLines)->Unit(benchmark::kMicrosecond);

// How the cost of an appended line grows with the block.
void BM_AppendLineByBlockSize(benchmark::State& state) {
  append_and_highlight(state, kLine, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_AppendLineByBlockSize)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A column of the window's height whose content stands at its bottom, so a
// taller block shows its end, as a reply that follows its streamed tail.
loom::element::AnyElement tail_view(CodeBlock block, float height) {
  return loom::components::div()
      .style([height](loom::style::StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.justify_content = loom::style::AlignContent::FlexEnd;
        s.size.width = loom::geometry::Length(loom::geometry::px(800));
        s.size.height = loom::geometry::Length(loom::geometry::px(height));
        s.overflow.x = loom::style::Overflow::Hidden;
        s.overflow.y = loom::style::Overflow::Hidden;
      })
      .child(std::move(block).into_element())
      .into_element();
}

struct CodeWindow {
  rich_text_bench::BenchWindow window;
  loom::text::SpanLayout layout = loom::text::new_span_layout();
  CodeWindow() {
    window.cx.update([](App& app) { app.set_global(manager()); });
  }
  // Draws `text`; the milliseconds the frame took.
  double draw(const xstd::SharedString& text) {
    const auto started = std::chrono::steady_clock::now();
    window.draw([text, cell = layout](Window& w, App&) {
      CodeBlock b = CodeBlock::make(loom::element::ElementId::name("code"));
      b.text = text;
      b.language = kRust;
      b.span_layout = cell;
      auto* outer = &*b.base.interactivity.base_style;
      outer->text.white_space = loom::style::WhiteSpace::Nowrap;
      return tail_view(std::move(b), w.viewport_size().height.value);
    });
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }
};

void BM_FrameTenThousandLinesCold(benchmark::State& state) {
  const xstd::SharedString text(ten_thousand_lines());
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<CodeWindow>();
    state.ResumeTiming();
    total += window->draw(text);
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  state.counters["frame_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameTenThousandLinesCold)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(5));

void BM_FrameAfterOneAppendedLine(benchmark::State& state) {
  CodeWindow window;
  std::string text = ten_thousand_lines();
  window.draw(xstd::SharedString(text));
  window.draw(xstd::SharedString(text));
  double slowest = 0;
  int i = 0;
  for (auto _ : state) {
    text += "const LIMIT: u64 = " + std::to_string(i++) + "; // a limit\n";
    slowest = std::max(slowest, window.draw(xstd::SharedString(text)));
  }
  state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_FrameAfterOneAppendedLine)->Unit(benchmark::kMillisecond);

}  // namespace
