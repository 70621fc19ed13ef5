/*
 * Formats the pending thread settings for log lines and resets them. Each optional is turned into
 * Some(...) or None by a helper, and debug fits the results into one fixed line.
 */
#include "models/thread/transient_thread.h"

#include <fmt/format.h>

namespace quorvel_ai_chat::models::thread {

namespace {

std::string text(const std::optional<xstd::SharedString>& v) { return v ? "Some(" + v->debug() + ")" : "None"; }

template <class T>
std::string number(const std::optional<T>& v) {
  return v ? fmt::format("Some({})", *v) : "None";
}

}  // namespace

std::string TransientThread::debug() const {
  const auto& s = settings;
  // Doubled braces print as single ones. The eleven arguments must keep the order of the eleven
  // placeholders.
  return fmt::format(
      "TransientThread {{ provider_id: {}, model_id: {}, reasoning_effort: {}, message_context_limit: {}, system_prompt: {}, "
      "output_token_limit: {}, temperature: {}, presence_penalty: {}, frequency_penalty: {}, top_p: {}, top_k: {} }}",
      text(s.provider_id), text(s.model_id), text(s.reasoning_effort), number(s.message_context_limit), text(s.system_prompt),
      number(s.output_token_limit), number(s.temperature), number(s.presence_penalty), number(s.frequency_penalty),
      number(s.top_p), number(s.top_k));
}

void TransientThread::reset_settings() {
  // The record is replaced whole, so a setting added later is reset too without a change here.
  db::thread::ThreadSettings kept;
  kept.provider_id = std::move(settings.provider_id);
  kept.model_id = std::move(settings.model_id);
  settings = std::move(kept);
}

}  // namespace quorvel_ai_chat::models::thread
