// One keystroke of the model picker's search: the fuzzy match of every
// offered model's "<provider> <model>" text, the stable sort by score and
// the kind toggles, over 2,000 models from four providers, for each prefix
// of a typed query, without and with a toggle on. Target: under 2 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ai-ui/components/provider_model_select/provider_model_select_filter_models.h"
#include "model_fixtures.h"

namespace {

using namespace ai_ui_fixtures;
namespace pms = ai_ui::components::provider_model_select;

std::vector<ProviderModel> offered(std::size_t count) {
  const Provider providers[] = {provider<ProviderKind::OpenRouter>("open-router", "OpenRouter"),
                                provider<ProviderKind::OpenAI>("open-ai", "OpenAI"),
                                provider<ProviderKind::Anthropic>("anthropic", "Anthropic"),
                                provider<ProviderKind::Ollama>("ollama", "Ollama")};
  const char* families[] = {"gpt-4o-mini", "claude-3.5-sonnet", "llama-3.1-70b-instruct", "mistral-large", "gemini-1.5-pro",
                            "qwen-2.5-coder-32b", "deepseek-r1-distill", "phi-3-medium-128k"};
  std::vector<ProviderModel> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = std::string(families[i % 8]) + "-" + std::to_string(i);
    out.push_back(language(providers[i % 4], "model-" + std::to_string(i), name,
                           {i % 10 == 0 ? Modality::Image : Modality::Text}));
  }
  return out;
}

void BM_ModelSearchKeystroke(benchmark::State& state) {
  const auto models = offered(2000);
  std::vector<const ProviderModel*> refs;
  for (const auto& m : models) refs.push_back(&m);
  const std::string typed = "claude sonnet";
  const xstd::SharedString query(typed.substr(0, static_cast<std::size_t>(state.range(0))));
  const pms::ModelKindFilter kinds {state.range(1) != 0, false, false};
  std::size_t kept = 0;
  for (auto _ : state) {
    auto found = pms::provider_model_select_filter_models(query, refs);
    std::erase_if(found, [&](const ProviderModel& m) { return !pms::model_kind_filter_matches(kinds, m); });
    kept = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
}

BENCHMARK(BM_ModelSearchKeystroke)->ArgsProduct({{0, 1, 3, 6, 13}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
