// Math typesetting's first half: converting corpus formulas from LaTeX and
// evaluating their compile's source text into content trees, 1,000
// formulas an iteration (the corpus, cycled); and the manager's set-up,
// which init step 11 runs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loom/style/color.h"
#include "xmath/compute_paged_document.h"
#include "xmath/convert/convert.h"
#include "xmath/syntax/parser.h"
#include "xmath/typst_manager.h"

namespace {

std::vector<std::string> thousand_formulas() {
  std::vector<std::string> corpus;
  for (const auto& item : std::filesystem::directory_iterator(QUORVEL_SOURCE_DIR "/libs/xmath/tests/data/corpus")) {
    std::ifstream in(item.path());
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') corpus.push_back(line);
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; !corpus.empty() && out.size() < 1000; ++i) out.push_back(corpus[i % corpus.size()]);
  return out;
}

void BM_ConvertThousandFormulas(benchmark::State& state) {
  const auto formulas = thousand_formulas();
  std::size_t bytes = 0;
  for (auto _ : state)
    for (const std::string& f : formulas) bytes += xmath::convert::convert_math(f)->size();
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ConvertThousandFormulas)->Unit(benchmark::kMillisecond);

void BM_ConvertAndEvaluateThousandFormulas(benchmark::State& state) {
  const auto formulas = thousand_formulas();
  const xmath::TypstManager manager = xmath::build_typst_manager();
  std::size_t ok = 0;
  for (auto _ : state)
    for (const std::string& f : formulas)
      ok += xmath::evaluate_formula(manager, f, 16, loom::style::Hsla::black()).ok();
  if (ok != formulas.size() * state.iterations()) state.SkipWithError("a corpus formula failed");
}
BENCHMARK(BM_ConvertAndEvaluateThousandFormulas)->Unit(benchmark::kMillisecond);

// The fixed part of every formula: the prelude and the rules.
void BM_EvaluateEmptyFormula(benchmark::State& state) {
  const xmath::TypstManager manager = xmath::build_typst_manager();
  for (auto _ : state) benchmark::DoNotOptimize(xmath::evaluate_formula(manager, "", 16, loom::style::Hsla::black()));
}
BENCHMARK(BM_EvaluateEmptyFormula)->Unit(benchmark::kMicrosecond);

// The parse of that fixed part alone.
void BM_ParseEmptyFormulaSource(benchmark::State& state) {
  const std::string source =
      xmath::formula_source_text(*xmath::formula_body_text("", 16, loom::style::Hsla::black()));
  for (auto _ : state) benchmark::DoNotOptimize(xmath::syntax::parse(source));
}
BENCHMARK(BM_ParseEmptyFormulaSource)->Unit(benchmark::kMicrosecond);

// Init step 11: the library and every built-in face parsed.
void BM_BuildTypstManager(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(xmath::build_typst_manager());
}
BENCHMARK(BM_BuildTypstManager)->Unit(benchmark::kMillisecond);

}  // namespace
