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
    if (!next) co_return xresponse::StreamItem(std::move(next).error());
    std::optional<std::vector<GenerationResponse>> records = std::move(next).value();
    if (!records) co_return std::nullopt;
    std::string text;
    for (const GenerationResponse& record : *records) text += record.response;
    co_return xresponse::StreamItem(xresponse::Response::text(xstd::SharedString(std::move(text))));
  }

 private:
  GenerationChunks m_chunks;
};

}  // namespace

std::unique_ptr<xresponse::ProviderEventStream> ollama_response_stream(http_client::AsyncBody body) {
  return std::make_unique<OllamaEventStream>(std::move(body));
}

}  // namespace ai::provider::ollama
