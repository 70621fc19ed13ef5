/*
 * Turns the record batches of GenerationChunks into reply events. Each call of next() pulls one
 * batch and gives one event, an error item or the end; the only state between calls is inside
 * m_chunks.
 */
#include "ai/provider/ollama/generation_stream.h"

#include <string>
#include <utility>

#include "ai/provider/ollama/generation_chunks.h"

namespace ai::provider::ollama {

namespace {

class OllamaEventStream final : public xresponse::ProviderEventStream {
 public:
  explicit OllamaEventStream(http_client::AsyncBody body) : m_chunks(std::move(body)) {}

  scheduler::Task<std::optional<xresponse::StreamItem>> next() override {
    auto next = co_await m_chunks.next();
    // The error goes out as an item, not as the end. GenerationChunks has marked itself done by
    // then, so the following call returns nullopt.
    if (!next) co_return xresponse::StreamItem(std::move(next).error());
    std::optional<std::vector<GenerationResponse>> records = std::move(next).value();
    if (!records) co_return std::nullopt;
    std::string text;
    std::optional<std::uint64_t> tokens;
    for (const GenerationResponse& record : *records) {
      text += record.response;
      // The last record of a generation carries the prompt's and the answer's counts.
      if (record.prompt_eval_count || record.eval_count)
        tokens = record.prompt_eval_count.value_or(0) + record.eval_count.value_or(0);
    }
    xresponse::Response event = xresponse::Response::text(xstd::SharedString(std::move(text)));
    event.token_count = tokens;
    co_return xresponse::StreamItem(std::move(event));
  }

 private:
  GenerationChunks m_chunks;
};

}  // namespace

std::unique_ptr<xresponse::ProviderEventStream> ollama_response_stream(http_client::AsyncBody body) {
  return std::make_unique<OllamaEventStream>(std::move(body));
}

}  // namespace ai::provider::ollama
