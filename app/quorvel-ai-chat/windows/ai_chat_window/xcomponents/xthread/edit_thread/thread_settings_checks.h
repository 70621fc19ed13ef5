#pragma once
// The rules both thread settings drawers share: whether a thread's model
// reasons, the output token limit's input check and how its text becomes
// a limit, the system prompt's blank rule, and a slider's label.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

// True only for an offered language model with reasoning support; no
// provider or model, a model not offered, and image and video models
// give false.
bool thread_model_supports_reasoning(const std::optional<xstd::SharedString>& provider_id,
                                     const std::optional<xstd::SharedString>& model_id,
                                     const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);
bool model_supports_reasoning(const std::optional<ai::provider::ProviderModel>& model);

// The field takes a text only when it is empty, or an optional "+" or "-"
// and one or more ASCII digits within -2147483648..2147483647.
bool output_token_limit_input_check(std::string_view text);
// The limit a field's text gives: none for a blank text or one that is no
// whole number; any whole number as it is, a negative one too (no request
// sends a limit below 1).
std::optional<std::int64_t> output_token_limit_from_text(std::string_view text);
// The limit as the field shows it: decimal, empty when none.
std::string output_token_limit_text(const std::optional<std::int64_t>& limit);

// A prompt of white space only is none; any other is kept as typed.
std::optional<xstd::SharedString> system_prompt_from_text(std::string_view text);

// "Temperature: 0.5": the piece and the value with one decimal.
std::string slider_label(std::string_view piece, float value);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
