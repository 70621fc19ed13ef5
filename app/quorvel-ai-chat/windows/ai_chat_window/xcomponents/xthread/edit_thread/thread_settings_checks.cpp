/*
 * Turns the text of the drawers' fields into setting values and back, and tells whether a model
 * reasons. The input check and the stored limit both go through parse_signed with different
 * bounds: 32-bit for what may be typed, 64-bit for what is kept. Input that does not fit is told
 * by false or an empty optional, not by an error.
 */
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_checks.h"

#include <fmt/format.h>

#include <limits>

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

namespace {

// Spelled out so that the result does not depend on the locale and a negative char is no problem,
// as it would be for std::isspace.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// An optional sign and digits, within the bounds; none otherwise.
std::optional<std::int64_t> parse_signed(std::string_view text, std::int64_t min, std::int64_t max) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches an empty text and a lone sign alike; the loop would not run for them and the result
  // would be 0.
  if (text.empty()) return std::nullopt;
  // Accumulated as a negative number, whose range reaches the minimum.
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::int64_t digit = c - '0';
    // Tests for overflow before the step below. With value at -922337203685477580, a digit 8
    // passes and reaches the 64-bit minimum exactly, while a digit 9 is refused.
    if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus is refused
    // instead of overflowing in the negation.
    if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    value = -value;
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace

bool model_supports_reasoning(const std::optional<ai::provider::ProviderModel>& model) {
  if (!model) return false;
  const auto* language = model->model.language();
  return language && language->is_reasoning_supported;
}

bool thread_model_supports_reasoning(const std::optional<xstd::SharedString>& provider_id,
                                     const std::optional<xstd::SharedString>& model_id,
                                     const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app) {
  return model_supports_reasoning(app::app_state::find_provider_model(provider_id, model_id, app_state, app));
}

bool output_token_limit_input_check(std::string_view text) {
  if (text.empty()) return true;
  return parse_signed(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()).has_value();
}

std::optional<std::int64_t> output_token_limit_from_text(std::string_view text) {
  if (trimmed(text).empty()) return std::nullopt;
  // The untrimmed text is parsed, so " 12" gives none, in line with the input check, which refuses
  // spaces too.
  auto parsed = parse_signed(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
  // NOTE: a limit below 1 is kept as typed; the requests send none for it.
  return parsed;
}

std::string output_token_limit_text(const std::optional<std::int64_t>& limit) {
  return limit ? std::to_string(*limit) : std::string();
}

std::optional<xstd::SharedString> system_prompt_from_text(std::string_view text) {
  if (trimmed(text).empty()) return std::nullopt;
  return xstd::SharedString(std::string(text));
}

std::string slider_label(std::string_view piece, float value) {
  // NOTE: a stored negative zero reads as 0.0.
  if (value == 0) value = 0;
  return fmt::format("{}{:.1f}", piece, value);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
