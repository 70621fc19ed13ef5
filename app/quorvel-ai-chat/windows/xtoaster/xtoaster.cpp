#include "windows/xtoaster/xtoaster.h"

#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::xtoaster {

void show_toast(loom::app::App& app, const loom::app::Entity<Toaster>& toaster, xstd::SharedString message) {
  XLOG_DEBUG(kTarget, "toast, message={}", message.view());
  toaster.update(app, [&](Toaster& t, loom::app::Context<Toaster>& cx) {
    t.push_toast(Toast { std::move(message), std::nullopt });
    cx.notify();
  });
}

void toast_please_select_model(loom::app::App& app, const loom::app::Entity<Toaster>& toaster) {
  show_toast(app, toaster, xstd::SharedString("Please select a model"));
}

}  // namespace quorvel_ai_chat::windows::xtoaster
