// libFuzzer target: a streamed reply body through every provider's decoder.
// The first byte picks the decoder, the second how the body is cut into
// reads (and whether the body fails after its last byte); the rest is the
// body. Checks that the stream ends, with a bounded number of items, and
// that every item can be shown; every log line is formed too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "ai/provider/amazon_bedrock/language_model/response/response_stream.h"
#include "ai/provider/anthropic/language_model/response/response_stream.h"
#include "ai/provider/chat_completions_stream.h"
#include "ai/provider/google_ai/language_model/response/response_stream.h"
#include "ai/provider/hugging_face/language_model/responses_api/response/response_stream.h"
#include "ai/provider/ollama/chat_response_stream.h"
#include "ai/provider/open_ai/language_model/responses_api/response/response_stream.h"
#include "ai/provider/open_router/language_model/response/response_stream.h"
#include "http-client/async_body.h"
#include "scheduler/block_on.h"
#include "testing/fuzz_invariant.h"
#include "xlog/xlog.h"

namespace {

using testing_support::fuzz_fail;

namespace ap = ai::provider;
using ap::xresponse::ProviderEventStream;

// Hands out the body `piece` bytes at a time, then the end or a failure.
class PiecewiseBody final : public http_client::AsyncRead {
 public:
  PiecewiseBody(std::string bytes, std::size_t piece, bool fails) : m_bytes(std::move(bytes)), m_piece(piece), m_fails(fails) {}

  scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) override {
    if (m_at == m_bytes.size()) {
      if (m_fails) {
        m_fails = false;
        co_return xstd::error("connection reset");
      }
      co_return std::size_t { 0 };
    }
    const std::size_t n = std::min({ dest.size(), m_piece, m_bytes.size() - m_at });
    std::memcpy(dest.data(), m_bytes.data() + m_at, n);
    m_at += n;
    co_return n;
  }

 private:
  std::string m_bytes;
  std::size_t m_piece;
  bool m_fails;
  std::size_t m_at { 0 };
};

using Make = std::unique_ptr<ProviderEventStream> (*)(http_client::AsyncBody);

template <ap::ProviderKind K>
std::unique_ptr<ProviderEventStream> chat_completions(http_client::AsyncBody body) {
  return ap::chat_completions_decoder(K, std::move(body));
}

constexpr Make kDecoders[] = {
  chat_completions<ap::ProviderKind::XAI>,
  chat_completions<ap::ProviderKind::DeepSeek>,
  chat_completions<ap::ProviderKind::LMStudio>,
  chat_completions<ap::ProviderKind::GithubCopilot>,
  chat_completions<ap::ProviderKind::Vercel>,
  ap::open_router::language_model::response::open_router_response_stream,
  ap::anthropic::language_model::response::anthropic_response_stream,
  ap::google_ai::language_model::response::google_ai_response_stream,
  ap::ollama::ollama_response_stream,
  ap::open_ai::language_model::responses_api::response::open_ai_responses_stream,
  ap::hugging_face::language_model::responses_api::response::hugging_face_responses_stream,
  ap::amazon_bedrock::language_model::response::bedrock_response_stream,
};
constexpr std::size_t kDecoderCount = sizeof(kDecoders) / sizeof(kDecoders[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Make make = kDecoders[data[0] % kDecoderCount];
  const std::uint8_t cut = data[1];
  // 0 reads the body whole; else pieces of n * n bytes for n in 1..127: a
  // few inputs are cut byte by byte, most in pieces that cost fewer reads.
  const std::size_t n = cut & 0x7f;
  const std::size_t piece = n ? n * n : SIZE_MAX;
  const bool fails = cut & 0x80;
  // Every log line is formatted (the debug forms of what was read included)
  // and kept for this input only.
  xlog::ScopedCapture logs;
  std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t bytes = body.size();
  auto stream = make(http_client::AsyncBody(
      std::unique_ptr<http_client::AsyncRead>(std::make_unique<PiecewiseBody>(std::move(body), piece, fails))));
  // Each item needs at least one byte of the body (one read for Ollama),
  // plus one for the end or the failure.
  const std::size_t limit = bytes + 2;
  std::size_t count = 0;
  for (;;) {
    std::optional<ap::xresponse::StreamItem> item = scheduler::block_on(stream->next());
    if (!item) break;
    if (++count > limit) fuzz_fail("more items than the body could hold");
    if (item->ok())
      (void)ap::xresponse::response_debug(item->value()).size();
    else
      (void)item->error().display().size();
  }
  return 0;
}
