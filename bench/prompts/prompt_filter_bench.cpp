// One search keystroke of the quick-prompt menu: filter_prompts_fuzzy over
// the 218 seeded prompts and over 10,000, for each prefix of a typed query.
// The frame budget is 16 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "models/prompt/filter_prompts_fuzzy.h"
#include "seeded_prompt_names.h"

namespace {

using quorvel_ai_chat::models::prompt::Prompt;

// Cycles the seeded names and numbers the later rounds so that repeats differ: with 218 names,
// entry 218 is the first name followed by " 1", with id 219. Ids start at 1.
std::vector<Prompt> library(std::size_t count) {
  std::vector<Prompt> out;
  const auto& names = test_fixtures::kSeededPromptNames;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name(names[i % names.size()]);
    if (i >= names.size()) name += " " + std::to_string(i / names.size());
    out.push_back(Prompt { static_cast<std::int64_t>(i + 1), xstd::SharedString(name),
                           xstd::SharedString("Act as " + name + " and answer every question in that role.") });
  }
  return out;
}

// The first argument is the number of prompts, the second the length of the typed prefix.
void BM_FilterKeystroke(benchmark::State& state) {
  const auto prompts = library(static_cast<std::size_t>(state.range(0)));
  const std::string typed = "english teacher";
  // Length 0 gives the empty query, 7 gives "english" and 15 the whole text.
  const std::string query = typed.substr(0, static_cast<std::size_t>(state.range(1)));
  const xstd::SharedString q(query);
  std::size_t kept = 0;
  for (auto _ : state) {
    auto entries = quorvel_ai_chat::models::prompt::filter_prompts_fuzzy(prompts, q);
    kept = entries.size();
    benchmark::DoNotOptimize(entries.data());
  }
  // The number of entries from the last iteration; prompts and query do not change, so it is not
  // summed.
  state.counters["kept"] = static_cast<double>(kept);
}

// Each library size is paired with each prefix length, ten runs in all.
BENCHMARK(BM_FilterKeystroke)
    ->ArgsProduct({ { 218, 10000 }, { 0, 1, 3, 7, 15 } })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
