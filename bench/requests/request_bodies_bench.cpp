// Each family's request for a 500-message thread that carries two 5 MB
// images: the request built, encoded and its HTTP request made, with DEBUG
// logging off and on. Reports the peak of live heap bytes above the start
// of each run ("peak_MB") next to the body size ("body_MB"), so that a copy
// of the image bytes per message would show.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "ai/provider/amazon_bedrock/language_model/xrequest.h"
#include "ai/provider/anthropic/language_model/messages_stream.h"
#include "ai/provider/chat_completions_stream.h"
#include "ai/provider/google_ai/language_model/generate_content_stream.h"
#include "ai/provider/hugging_face/language_model/responses_stream.h"
#include "ai/provider/ollama/chat_stream.h"
#include "ai/provider/open_ai/language_model/responses_stream.h"
#include "xlog/xlog.h"

namespace {

// Bytes now held through the operators below, and the highest that count has been since run_family
// last reset it. Atomic because allocations can come from several threads, and
// constant-initialized, so they are ready for allocations made before main.
std::atomic<std::size_t> g_live { 0 };
std::atomic<std::size_t> g_peak { 0 };

// Counts the usable size of the block, not the size asked for: operator delete can look up the
// same figure from the pointer alone, so additions and subtractions balance. fetch_add returns the
// old value, hence the second addition.
void note_alloc(void* p) {
  if (!p) return;
  std::size_t now = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t peak = g_peak.load();
  // A failed exchange loads the current peak into `peak`. If this thread has 120 and another has
  // just stored 130, the test then fails and the higher value stays.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// Replaces the global operator for the whole program; the standard array form calls it too and so
// is counted. malloc(0) may return null, so a size of 0 asks for one byte and null means only
// failure.
void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void operator delete(void* p) noexcept {
  // The size has to be read before the block is freed.
  if (p) g_live.fetch_sub(malloc_usable_size(p));
  std::free(p);
}
// The size passed in is ignored, since the count works in usable sizes.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace ai::provider;

constexpr std::size_t kMessages = 500;
constexpr std::size_t kImageBytes = 5 * 1024 * 1024;

// Users speak at even indexes and the assistant at odd ones, except for the last message.
std::vector<ContextMessage> thread_of() {
  std::vector<ContextMessage> context;
  context.reserve(kMessages);
  for (std::size_t i = 0; i < kMessages; ++i) {
    const std::string text = "Message " + std::to_string(i) + ": a few words about the picture and what it shows.";
    // Tested before the parity: 499 is odd, but as an image message it comes from the user, so the
    // thread ends on a user turn.
    if (i == 100 || i == kMessages - 1) {
      // The 5 MB are the length of the base64 text, 5,242,880 characters, filled up with 'A',
      // which is a valid base64 character.
      std::string image = "iVBORw0KGgo";
      image.resize(kImageBytes, 'A');
      context.push_back(ContextMessage::user(ai::Content(std::vector<ai::Part> {
          ai::Part::text(xstd::SharedString(text)), ai::Base64FilePart { ai::Base64File { xstd::SharedString(std::move(image)) } } })));
    } else if (i % 2 == 0) {
      context.push_back(ContextMessage::user(ai::Content(xstd::SharedString(text))));
    } else {
      context.push_back(ContextMessage::assistant(ai::Content(xstd::SharedString(text)), xstd::SharedString("resp_" + std::to_string(i))));
    }
  }
  return context;
}

template <ProviderKind K>
Provider provider_of() {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(provider_kind_id(K)));
  record.name = xstd::SharedString(std::string(provider_kind_name(K)));
  record.api_url = "http://127.0.0.1:9";
  record.api_key = xstd::SharedString("sk-bench");
  return Provider::make<K>(std::move(record));
}

ThreadSettings settings_for(const char* model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  s.temperature = 0.7;
  s.max_output_tokens = 4000;
  s.system_prompt = xstd::SharedString("Be brief.");
  return s;
}

// Picks the family's request builder at compile time. Kinds without a branch of their own, such as
// XAI or DeepSeek, fall through to chat_completions_request.
template <ProviderKind K>
xstd::Result<http_client::Request> build(const ThreadSettings& settings, const std::vector<ContextMessage>& context) {
  // One provider for each K, made on the first call and kept for later iterations.
  static const Provider provider = provider_of<K>();
  if constexpr (K == ProviderKind::OpenAI) return open_ai::language_model::responses_http_request(provider, settings, context);
  else if constexpr (K == ProviderKind::HuggingFace)
    return hugging_face::language_model::responses_http_request(provider, settings, context);
  else if constexpr (K == ProviderKind::Anthropic)
    return anthropic::language_model::messages_http_request(provider, settings, context);
  else if constexpr (K == ProviderKind::AmazonBedrock) {
    // This family takes two steps: the request is built from settings and thread, and the URL and
    // key come in only with the HTTP request.
    auto request = amazon_bedrock::language_model::build_request(settings, context);
    return amazon_bedrock::language_model::converse_http_request(request, provider.api_url().view(), provider.api_key());
  } else if constexpr (K == ProviderKind::GoogleAI)
    return google_ai::language_model::generate_content_http_request(provider, settings, context, false);
  else if constexpr (K == ProviderKind::Ollama)
    return ollama::chat_http_request(provider, settings, context);
  else
    return chat_completions_request(provider, settings, context);
}

// The thread is made before the loop, so its image bytes are already in the base and cancel out.
// What remains is the memory that building the request adds.
template <ProviderKind K>
void run_family(benchmark::State& state, const char* model) {
  const std::vector<ContextMessage> context = thread_of();
  const ThreadSettings settings = settings_for(model);
  const bool debug = state.range(0) != 0;
  std::size_t body = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    std::optional<xlog::ScopedCapture> capture;
    // Set up before the base is read, so its own first allocations do not count towards the peak.
    // It lasts until the end of the iteration.
    if (debug) capture.emplace();
    const std::size_t base = g_live.load();
    // Brings the peak down to the present level. With 12 MB live here and a high of 23 MB during
    // the build, the iteration counts 11 MB.
    g_peak.store(base);
    auto request = build<K>(settings, context);
    if (!request) state.SkipWithError(request.error().display_chain().c_str());
    // A failed request, or a body without bytes, reports a size of 0.
    body = request && request->body.bytes() ? request->body.bytes()->bytes->size() : 0;
    peak = std::max(peak, g_peak.load() - base);
    benchmark::DoNotOptimize(request);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["body_MB"] = static_cast<double>(body) / (1024.0 * 1024.0);
}

// `kind` serves both as the end of the benchmark's name and as the ProviderKind enumerator, so it
// must be spelled as in the enum. The closing semicolon comes from the place of use.
#define FAMILY(kind, model)                                                                      \
  void BM_##kind(benchmark::State& state) { run_family<ProviderKind::kind>(state, model); } \
  BENCHMARK(BM_##kind)->ArgName("debug")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)

FAMILY(OpenAI, "gpt-4o");
FAMILY(HuggingFace, "Qwen/Qwen3-32B");
FAMILY(XAI, "grok-4");
FAMILY(DeepSeek, "deepseek-chat");
FAMILY(LMStudio, "qwen/qwen3-8b");
FAMILY(GithubCopilot, "gpt-4o");
FAMILY(Vercel, "VZeroOnePointFiveLarge");
FAMILY(OpenRouter, "openai/gpt-4o");
FAMILY(Anthropic, "claude-sonnet-4-5");
FAMILY(AmazonBedrock, "anthropic.claude-sonnet-4-5-20250929-v1:0");
FAMILY(GoogleAI, "gemini-2.5-flash");
FAMILY(Ollama, "llama3.2");

}  // namespace
