#pragma once
// The toasts of the chat window as the conversation engine reaches them:
// one toaster entity per window, and show_toast, which is the only way the
// engine reports a failure to the user. A shown toast stays until the user
// closes it.
//
//   xtoaster::show_toast(app, toaster, "Please select a model");
//
// NOTE: the styled toast views draw this stack; the engine knows nothing of
// them, so the two meet only here.

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "loom/app/app.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::xtoaster {

inline constexpr std::string_view kTarget = "quorvel_ai_chat::windows::xtoaster";

struct Toast {
  xstd::SharedString message;
  // None: the toast stays until closed.
  std::optional<std::chrono::milliseconds> duration;
};

struct Toaster {
  std::vector<Toast> toasts;

  void push_toast(Toast toast) { toasts.push_back(std::move(toast)); }
  void close_toast(std::size_t index) {
    if (index < toasts.size()) toasts.erase(toasts.begin() + static_cast<std::ptrdiff_t>(index));
  }
};

// Logs "toast, message=..." and pushes a toast that stays onto the toaster.
void show_toast(loom::app::App& app, const loom::app::Entity<Toaster>& toaster, xstd::SharedString message);

// "Please select a model".
void toast_please_select_model(loom::app::App& app, const loom::app::Entity<Toaster>& toaster);

}  // namespace quorvel_ai_chat::windows::xtoaster
