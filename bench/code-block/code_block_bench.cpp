// Highlighting a 2,000-line Rust file in a code block: cold (a fresh
// layout cell: parse, queries, injections, flattening, runs) and on a
// re-render with nothing changed (the runs kept in the cell). The empty
// frame is the window's own cost around each render.

#include <benchmark/benchmark.h>

#include <string>

#include "headless/components/code_block/code_block.h"
#include "headless/components/code_block/highlight.h"
#include "loom/tests/element_fixture.h"
#include "syntax/syntax_manager.h"

namespace {

using headless::components::code_block::CodeBlock;
using loom::app::App;
using loom::window::Window;

// 2,000 lines of varied Rust: items, macros (self-injections), strings,
// comments, generics and numbers.
std::string rust_file() {
  std::string out;
  int line = 0;
  for (int i = 0; line < 2000; ++i) {
    const std::string n = std::to_string(i);
    const std::string item =
        "/// Adds the weights of item " + n + ".\n"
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
    out += item;
    line += 22;
  }
  return out;
}

const syntax::SyntaxManager& manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

CodeBlock block(const xstd::SharedString& text, loom::text::SpanLayout layout) {
  CodeBlock b = CodeBlock::make(loom::element::ElementId::name("code"));
  b.text = text;
  b.language = static_cast<std::uint8_t>(syntax::SyntaxKind::Rust);
  b.span_layout = std::move(layout);
  return b;
}

void BM_EmptyFrame(benchmark::State& state) {
  loom::tests::ElementWindow w;
  for (auto _ : state) w.frame([](Window&, App&) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_HighlightTwoThousandLinesCold(benchmark::State& state) {
  loom::tests::ElementWindow w;
  w.frame([](Window&, App& app) { app.set_global(manager()); });
  const xstd::SharedString text(rust_file());
  std::size_t runs = 0;
  for (auto _ : state) {
    auto layout = loom::text::new_span_layout();
    w.frame([&](Window& win, App& app) { benchmark::DoNotOptimize(block(text, layout).render(win, app)); });
    runs = headless::components::code_block::highlighted_runs(*layout)->size();
  }
  state.counters["runs"] = double(runs);
  state.counters["bytes"] = double(text.view().size());
}
BENCHMARK(BM_HighlightTwoThousandLinesCold)->Unit(benchmark::kMillisecond);

void BM_ReRenderTwoThousandLinesCached(benchmark::State& state) {
  loom::tests::ElementWindow w;
  w.frame([](Window&, App& app) { app.set_global(manager()); });
  const xstd::SharedString text(rust_file());
  auto layout = loom::text::new_span_layout();
  w.frame([&](Window& win, App& app) { benchmark::DoNotOptimize(block(text, layout).render(win, app)); });
  for (auto _ : state) {
    w.frame([&](Window& win, App& app) { benchmark::DoNotOptimize(block(text, layout).render(win, app)); });
  }
}
BENCHMARK(BM_ReRenderTwoThousandLinesCached)->Unit(benchmark::kMicrosecond);

}  // namespace
