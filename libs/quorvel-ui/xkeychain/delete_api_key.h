#pragma once
// delete_api_key: removes the Keychain entry of a base URL (the target
// made of the URL, "#" and the service name). Started at once on the
// background executor; the task gives the store's answer, which the caller
// detaches with task_detach_and_log_err.
//
//   loom::app::task_detach_and_log_err(app, delete_api_key(app, provider.api_url()));

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xkeychain {

scheduler::Task<xstd::Result<void>> delete_api_key(loom::app::App& app, xstd::SharedString api_url);

}  // namespace quorvel_ui::xkeychain
