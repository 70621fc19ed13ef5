#pragma once
// Helpers of the stream tests: a body that yields scripted pieces and
// failures, and a readable form of stream items.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ai/provider/xresponse/provider_event_stream.h"
#include "http-client/async_body.h"
#include "loopback_client.h"
#include "scheduler/block_on.h"

namespace stream_test {

// Each read returns bytes of one piece only, so the pieces are exactly the
// read boundaries the decoder sees; an error step fails that read.
class ScriptedBody final : public http_client::AsyncRead {
 public:
  using Step = std::variant<std::string, xstd::Error>;
  explicit ScriptedBody(std::vector<Step> steps) : m_steps(steps.begin(), steps.end()) {}

  scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) override {
    while (!m_steps.empty()) {
      if (auto* error = std::get_if<xstd::Error>(&m_steps.front())) {
        xstd::Error e = *error;
        m_steps.pop_front();
        co_return e;
      }
      std::string& piece = std::get<std::string>(m_steps.front());
      if (piece.empty()) {
        m_steps.pop_front();
        continue;
      }
      std::size_t n = std::min(dest.size(), piece.size());
      std::memcpy(dest.data(), piece.data(), n);
      piece.erase(0, n);
      co_return n;
    }
    co_return std::size_t { 0 };
  }

 private:
  std::deque<Step> m_steps;
};

inline http_client::AsyncBody body_of(std::vector<ScriptedBody::Step> steps) {
  return http_client::AsyncBody(std::unique_ptr<http_client::AsyncRead>(std::make_unique<ScriptedBody>(std::move(steps))));
}

// The body cut into pieces of `size` bytes (the last may be shorter).
inline http_client::AsyncBody body_in_pieces(std::string_view text, std::size_t size) {
  std::vector<ScriptedBody::Step> steps;
  for (std::size_t i = 0; i < text.size(); i += size) steps.emplace_back(std::string(text.substr(i, size)));
  return body_of(std::move(steps));
}

// "E:<message>" for an error; else "T:<text>" when there is text content,
// "#<n>" for a token count, "id:<id>", or "-" for an empty event.
inline std::string describe(const ai::provider::xresponse::StreamItem& item) {
  if (!item) return "E:" + item.error().display();
  const auto& event = item.value();
  std::string out;
  if (event.provider_message_id) out += "id:" + event.provider_message_id->into_string();
  if (event.content) {
    if (const auto* text = event.content->text())
      out += "T:" + text->into_string();
    else
      out += "P:" + std::to_string(event.content->parts()->size());
  }
  if (event.token_count) out += "#" + std::to_string(*event.token_count);
  return out.empty() ? "-" : out;
}

using ai::testing_loopback::run;

// Every item up to the end, described.
inline std::vector<std::string> drain(ai::provider::xresponse::ProviderEventStream& stream, std::size_t limit = 100000) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < limit; ++i) {
    auto item = run(stream.next());
    if (!item) return out;
    out.push_back(describe(*item));
  }
  ADD_FAILURE() << "stream did not end";
  return out;
}

}  // namespace stream_test
