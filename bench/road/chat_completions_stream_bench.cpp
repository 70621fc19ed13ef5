// A 50 MB chat-completions stream held in memory, decoded three ways:
//   - the chat-completions decoder (frame, JSON reading, event stage);
//   - the frame alone: the same line reading and "data: " handling, no JSON;
//   - the floor: a plain line splitter over the bytes, no JSON, no frame.
// Each reports events (data payloads) per second and bytes per second.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_stream.h"
#include "ai/provider/xresponse/response_stream.h"
#include "common/brief_run.h"
#include "scheduler/block_on.h"

namespace {

using ai::provider::xresponse::ProviderEventStream;

constexpr std::size_t kTargetBytes = 50u * 1024 * 1024;

// Chunks as providers send them: a role chunk, then one small content delta
// per chunk (words, blanks, punctuation, escapes, some non-ASCII), a usage
// chunk and "[DONE]".
struct Reply {
  std::shared_ptr<const std::string> bytes;
  std::size_t payloads { 0 };
};

const Reply& reply() {
  static const Reply built = [] {
    static const char* const words[] = { "The",  " quick", " brown",     " fox", " jumps\\n", " over", " the",
                                         " lazy", " dog.",  " Caf\xc3\xa9", " \\\"quoted\\\"", " \xe2\x82\xac", "42", "," };
    std::string out;
    out.reserve(kTargetBytes + 4096);
    const std::string head =
        "data: {\"id\":\"chatcmpl-9a8b7c6d5e4f3a2b1c0d\",\"object\":\"chat.completion.chunk\",\"created\":1700000000,"
        "\"model\":\"grok-4\",\"system_fingerprint\":\"fp_0123456789\",\"choices\":[{\"index\":0,\"delta\":{";
    std::size_t payloads = 0;
    out += head + "\"role\":\"assistant\",\"content\":\"\"},\"finish_reason\":null}]}\n\n";
    ++payloads;
    for (std::size_t i = 0; out.size() < kTargetBytes; ++i) {
      out += head;
      out += "\"content\":\"";
      out += words[i % std::size(words)];
      out += "\"},\"logprobs\":null,\"finish_reason\":null}]}\n\n";
      ++payloads;
    }
    out += "data: {\"id\":\"chatcmpl-9a8b7c6d5e4f3a2b1c0d\",\"object\":\"chat.completion.chunk\",\"created\":1700000000,"
           "\"model\":\"grok-4\",\"choices\":[],\"usage\":{\"prompt_tokens\":12,\"completion_tokens\":90000,"
           "\"total_tokens\":90012}}\n\n";
    ++payloads;
    out += "data: [DONE]\n\n";
    ++payloads;
    return Reply { std::make_shared<const std::string>(std::move(out)), payloads };
  }();
  return built;
}

scheduler::Task<std::size_t> count_items(ProviderEventStream& stream) {
  std::size_t items = 0;
  for (;;) {
    auto item = co_await stream.next();
    if (!item) break;
    ++items;
  }
  co_return items;
}

void report(benchmark::State& state, std::size_t events_per_run) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply().bytes->size()));
  state.counters["events"] = benchmark::Counter(static_cast<double>(events_per_run));
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(events_per_run * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ChatCompletionsDecoder(benchmark::State& state) {
  namespace cc = ai::provider::open_ai::language_model::chat_completions_api::response;
  std::size_t events = 0;
  for (auto _ : state) {
    auto stream = cc::chat_completions_response_stream(http_client::AsyncBody(reply().bytes), cc::ErrorBodyForm::Object);
    events = scheduler::block_on(count_items(*stream));
    benchmark::DoNotOptimize(events);
  }
  // Every payload but "[DONE]" and the role chunk gives an event, the usage
  // chunk its count: the role chunk's empty content changes nothing, and the
  // decoder hands on no such event.
  if (events + 2 != reply().payloads) state.SkipWithError("wrong event count");
  report(state, events);
}

// Every data payload becomes the smallest event that changes something (a
// token count, which allocates nothing): the frame's cost without JSON.
class NoJsonStage final : public ai::provider::xresponse::SseEventStage {
 public:
  xstd::Result<std::optional<ai::provider::xresponse::StreamItem>> on_payload(std::string_view payload) override {
    benchmark::DoNotOptimize(payload.data());
    ai::provider::xresponse::Response event;
    event.token_count = payload.size();
    return std::optional<ai::provider::xresponse::StreamItem>(std::move(event));
  }
};

void BM_FrameWithoutJson(benchmark::State& state) {
  std::size_t events = 0;
  for (auto _ : state) {
    auto stream = ai::provider::xresponse::sse_event_stream(http_client::AsyncBody(reply().bytes),
                                                            ai::provider::xresponse::response_error_body,
                                                            std::make_unique<NoJsonStage>());
    events = scheduler::block_on(count_items(*stream));
    benchmark::DoNotOptimize(events);
  }
  if (events + 1 != reply().payloads) state.SkipWithError("wrong event count");
  report(state, events);
}

// The floor: split the bytes at line feeds and count the "data: " lines.
void BM_PlainLineSplitter(benchmark::State& state) {
  const std::string& bytes = *reply().bytes;
  std::size_t events = 0;
  for (auto _ : state) {
    events = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* line_end = lf ? lf : end;
      if (line_end - p >= 6 && std::memcmp(p, "data: ", 6) == 0) ++events;
      p = lf ? lf + 1 : end;
    }
    benchmark::DoNotOptimize(events);
  }
  report(state, events);
}

BENCHMARK(BM_ChatCompletionsDecoder)->Unit(benchmark::kMillisecond)->MinTime(brief_run::min_time(2.0));
BENCHMARK(BM_FrameWithoutJson)->Unit(benchmark::kMillisecond)->MinTime(brief_run::min_time(2.0));
BENCHMARK(BM_PlainLineSplitter)->Unit(benchmark::kMillisecond)->MinTime(brief_run::min_time(2.0));

}  // namespace
