#pragma once
// The thread settings drawers' model select: the model picker (its
// trigger showing the thread's model (or the bare pill), content aligned
// to the start, tab index 10) opening the searchable model list below
// it; a pick hands the provider id and model id to `choose`.

#include <functional>
#include <optional>

#include "ai/provider/provider_model.h"
#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "loom/element/any_element.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::provider_model_select {

inline constexpr const char* kModelSelectBounds = "thread_settings_model";

using Choose = std::function<void(xstd::SharedString provider_id, xstd::SharedString model_id, loom::app::App& app)>;

// `selected`: the thread's pair found in the model list; `provider_id` and
// `model_id`: the pair as stored.
loom::element::AnyElement provider_model_select(const std::optional<ai::provider::ProviderModel>& selected,
                                                const std::optional<xstd::SharedString>& provider_id,
                                                const std::optional<xstd::SharedString>& model_id,
                                                const loom::app::Entity<app::app_state::AppState>& app_state, Choose choose,
                                                loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::provider_model_select
