// Math typesetting: converting corpus formulas from LaTeX and evaluating
// their compile's source text into content trees, 1,000 formulas an
// iteration (the corpus, cycled); the manager's set-up, which init step 11
// runs; typesetting 1,000 distinct formulas cold (target under 1 s), a
// window drawing them warm (target under 8 ms a frame), and a reply with
// 100 formulas redrawn as it scrolls (target 60 frames a second).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_window.h"
#include "color/color.h"
#include "radicle/components/rich_text/rich_text.h"
#include "syntax/syntax_manager.h"
#include "theme/theme.h"
#include "xmath/compute_paged_document.h"
#include "xmath/convert/convert.h"
#include "xmath/document_cache.h"
#include "xmath/formula_cache.h"
#include "xmath/glyph_path_cache.h"
#include "xmath/syntax/parser.h"
#include "xmath/typst_element.h"
#include "xmath/typst_manager.h"

namespace {

// Reads the corpus files line by line, one formula a line, leaving out empty lines and lines that
// start with '#'. The list is then repeated from its start until it holds 1,000: with a corpus of
// 300, entry 300 is corpus[0] again. The result is therefore either empty or exactly 1,000 long.
// Directory iteration has no specified order, so which formulas come first can differ between
// machines.
std::vector<std::string> thousand_formulas() {
  std::vector<std::string> corpus;
  for (const auto& item : std::filesystem::directory_iterator(QUORVEL_SOURCE_DIR "/libs/xmath/tests/data/corpus")) {
    std::ifstream in(item.path());
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') corpus.push_back(line);
  }
  std::vector<std::string> out;
  // The empty test comes first: without it an empty corpus would reach i % 0.
  for (std::size_t i = 0; !corpus.empty() && out.size() < 1000; ++i) out.push_back(corpus[i % corpus.size()]);
  return out;
}

// The corpus made 1,000 formulas that differ: later rounds add a term.
std::vector<std::string> thousand_distinct_formulas() {
  std::vector<std::string> out = thousand_formulas();
  // Round 0 stays as it is and later rounds get their round number: formula 314 ends in " + 1",
  // 628 in " + 2" and 999 in " + 3". An empty list makes the divisor 0, but then the loop below
  // does not run.
  const std::size_t corpus = std::min<std::size_t>(out.size(), 314);
  for (std::size_t i = corpus; i < out.size(); ++i) out[i] += " + " + std::to_string(i / corpus);
  return out;
}

// Reports the manager's three memos as counters. Call it after the timed loop: nothing in these
// benchmarks resets the counts between the warm-up draw and the loop.
void set_hit_rates(benchmark::State& state, const xmath::TypstManager& manager) {
  auto rate = [](const xmath::MemoStats& s) {
    // Three hits and one miss give 0.75. A memo that was not asked at all reports 0 instead of
    // dividing by zero.
    return s.hits + s.misses ? static_cast<double>(s.hits) / static_cast<double>(s.hits + s.misses) : 0.0;
  };
  state.counters["formula_hit_rate"] = rate(manager.formulas->stats());
  state.counters["document_hit_rate"] = rate(manager.documents->stats());
  state.counters["glyph_hit_rate"] = rate(manager.glyph_paths->stats());
  state.counters["documents"] = static_cast<double>(manager.documents->stats().entries);
  state.counters["glyph_paths"] = static_cast<double>(manager.glyph_paths->stats().entries);
  state.counters["glyph_path_mb"] = static_cast<double>(manager.glyph_paths->stats().bytes) / (1 << 20);
}

void BM_ConvertThousandFormulas(benchmark::State& state) {
  const auto formulas = thousand_formulas();
  std::size_t bytes = 0;
  for (auto _ : state)
    for (const std::string& f : formulas) bytes += xmath::convert::convert_math(f)->size();
  // The summed sizes are the only use made of the converted text, so the sum is kept alive here to
  // stop the compiler from dropping the work.
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ConvertThousandFormulas)->Unit(benchmark::kMillisecond);

void BM_ConvertAndEvaluateThousandFormulas(benchmark::State& state) {
  const auto formulas = thousand_formulas();
  // Built once before the loop, so its set-up stays out of the time.
  const xmath::TypstManager manager = xmath::build_typst_manager();
  std::size_t ok = 0;
  for (auto _ : state)
    for (const std::string& f : formulas)
      ok += xmath::evaluate_formula(manager, f, 16, color::Hsla::black()).ok();
  // Each success adds one, so 1,000 formulas over 5 iterations must give 5,000. One failure turns
  // the run into an error, because a formula that stops early would make the time look better than
  // it is.
  if (ok != formulas.size() * state.iterations()) state.SkipWithError("a corpus formula failed");
}
BENCHMARK(BM_ConvertAndEvaluateThousandFormulas)->Unit(benchmark::kMillisecond);

// The fixed part of every formula: the prelude and the rules.
void BM_EvaluateEmptyFormula(benchmark::State& state) {
  const xmath::TypstManager manager = xmath::build_typst_manager();
  for (auto _ : state) benchmark::DoNotOptimize(xmath::evaluate_formula(manager, "", 16, color::Hsla::black()));
}
BENCHMARK(BM_EvaluateEmptyFormula)->Unit(benchmark::kMicrosecond);

// The parse of that fixed part alone.
void BM_ParseEmptyFormulaSource(benchmark::State& state) {
  // The source text is put together once, ahead of the loop, which leaves only the parser in the
  // measured time. The size and colour match those BM_EvaluateEmptyFormula passes, so the two
  // times can be compared.
  const std::string source =
      xmath::formula_source_text(*xmath::formula_body_text("", 16, color::Hsla::black()));
  for (auto _ : state) benchmark::DoNotOptimize(xmath::syntax::parse(source));
}
BENCHMARK(BM_ParseEmptyFormulaSource)->Unit(benchmark::kMicrosecond);

// Init step 11: the library and every built-in face parsed.
void BM_BuildTypstManager(benchmark::State& state) {
  // The manager is a temporary, so its destruction at the end of the statement is timed along with
  // the build.
  for (auto _ : state) benchmark::DoNotOptimize(xmath::build_typst_manager());
}
BENCHMARK(BM_BuildTypstManager)->Unit(benchmark::kMillisecond);

// Conversion, evaluation and layout of 1,000 distinct formulas with empty
// memos.
void BM_TypesetThousandDistinctFormulasCold(benchmark::State& state) {
  const auto formulas = thousand_distinct_formulas();
  xmath::TypstManager manager = xmath::build_typst_manager();
  std::size_t ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh document memo for each iteration: otherwise the second one would find the documents
    // the first had laid out. The swap happens with the clock stopped, so making the new memo is
    // not timed.
    manager.documents = std::make_shared<xmath::DocumentCache>();
    state.ResumeTiming();
    for (const std::string& f : formulas)
      ok += xmath::compute_paged_document(manager, f, 16, color::Hsla::black()).ok();
  }
  if (ok != formulas.size() * state.iterations()) state.SkipWithError("a corpus formula failed");
}
BENCHMARK(BM_TypesetThousandDistinctFormulasCold)->Unit(benchmark::kMillisecond);

// A window showing the 1,000 formulas (16 px, wrapped into a 4,000 px
// square): each iteration draws a frame, layout and paint, once the
// memos hold every document and glyph.
void BM_DrawThousandFormulasWarm(benchmark::State& state) {
  const auto formulas = thousand_distinct_formulas();
  rich_text_bench::BenchWindow window(4000, 4000);
  xmath::TypstManager manager = xmath::build_typst_manager();
  // The elements below are given only the formula text, so the manager is made a global of the app
  // before the first draw.
  window.cx.update([&](loom::app::App& app) { app.set_global(manager); });
  // Runs again for each frame, so building the 1,000 elements is part of the frame time. It refers
  // to `formulas`, which is declared before the window and so outlives it.
  auto root = [&](loom::window::Window&, loom::app::App&) {
    auto grid = loom::components::div().style([](loom::style::StyleRefinement& s) {
      s.display = loom::style::Display::Flex;
      s.flex_wrap = loom::style::FlexWrap::Wrap;
      s.size.width = loom::geometry::Length(loom::geometry::px(4000));
      s.text.font_size = loom::geometry::AbsoluteLength::pixels(16);
      s.gap.width = loom::geometry::DefiniteLength(loom::geometry::AbsoluteLength::pixels(8));
      s.gap.height = loom::geometry::DefiniteLength(loom::geometry::AbsoluteLength::pixels(8));
    });
    for (const std::string& f : formulas) grid.children.push_back(xmath::TypstElement(f).into_element());
    return std::move(grid).into_element();
  };
  // The untimed first frame does the typesetting and fills the memos, so the loop measures warm
  // frames.
  window.draw(root);
  // Counted once from the scene of that first frame; the counter is paths per frame, not a sum
  // over the iterations.
  const std::size_t painted = window.cx.platform().window(window.handle)->last_scene().paths().size();
  double slowest = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    window.draw(root);
    // The library reports a mean time, which can hide a single late frame, so the worst one is
    // kept separately.
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["slowest_ms"] = slowest;
  state.counters["glyph_paths_painted"] = static_cast<double>(painted);
  set_hit_rates(state, manager);
}
BENCHMARK(BM_DrawThousandFormulasWarm)->Unit(benchmark::kMillisecond);

// A "Radicle" reply of 100 formulas, inline and display, in an 800 px
// column moved up a little every frame as a scroll would.
void BM_ScrollReplyWithHundredFormulas(benchmark::State& state) {
  // The first 100 entries are indexed directly below, which needs a corpus that is not empty.
  const auto formulas = thousand_distinct_formulas();
  std::string reply;
  for (std::size_t i = 0; i < 100; ++i) {
    // Odd entries become display formulas and even ones sit inline in a sentence. The blank line
    // after each keeps it a paragraph of its own.
    if (i % 2) {
      reply += "$$" + formulas[i] + "$$\n\n";
    } else {
      reply += "Then $" + formulas[i] + "$ holds for every case.\n\n";
    }
  }
  rich_text_bench::BenchWindow window;
  xmath::TypstManager manager = xmath::build_typst_manager();
  // Static, so it is built once even though the library may call this function several times while
  // it settles the iteration count.
  static const syntax::SyntaxManager syntax = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  window.cx.update([&](loom::app::App& app) {
    app.set_global(theme::Theme::create(0, std::nullopt, std::nullopt));
    app.set_global(syntax);
    app.set_global(manager);
  });
  const xstd::SharedString text {reply};
  float offset = 0;
  // Reads `offset` through a reference, so changing the offset and calling draw() again is all a
  // scroll step takes. The text and the element id stay the same from frame to frame.
  auto draw = [&] {
    window.draw([&](loom::window::Window&, loom::app::App&) {
      return loom::components::div()
          .style([&](loom::style::StyleRefinement& s) {
            // A negative top margin moves the column up: an offset of 7 gives a margin of -7 px.
            s.margin.top = loom::geometry::Length(loom::geometry::px(-offset));
          })
          .child(rich_text_bench::column(
              radicle::components::rich_text::RichText(loom::element::ElementId::name("reply"), text).into_element()))
          .into_element();
    });
  };
  // Takes the first frame, with its parsing and typesetting, out of the timed loop.
  draw();
  double slowest = 0;
  for (auto _ : state) {
    offset += 7;
    // Frame 428 is drawn at 2,996 px; the next step would be 3,003, so frame 429 starts again from
    // the top.
    if (offset > 3000) offset = 0;
    const auto started = std::chrono::steady_clock::now();
    draw();
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["slowest_ms"] = slowest;
  set_hit_rates(state, manager);
}
BENCHMARK(BM_ScrollReplyWithHundredFormulas)->Unit(benchmark::kMillisecond);

}  // namespace
