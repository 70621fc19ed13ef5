#pragma once
// The thread settings drawers' model select: a trigger showing the
// thread's model (its provider's icon and its name, or "Select model"),
// tab index 10; a pick hands the provider id and model id to `choose`.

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

loom::element::AnyElement provider_model_select(const std::optional<ai::provider::ProviderModel>& selected,
                                                const loom::app::Entity<app::app_state::AppState>& app_state, Choose choose,
                                                loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::provider_model_select
