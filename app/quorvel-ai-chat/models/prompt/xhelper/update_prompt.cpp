/*
 * Stores a prompt's new name and content in the database, then mirrors them into the in-memory
 * list. The write starts on the runtime, and its task is handed to a coroutine that is detached at
 * once, so the caller gets control back without a result. That coroutine touches the list after
 * the write has succeeded, so the list does not run ahead of the stored row.
 */
#include "models/prompt/xhelper/update_prompt.h"

#include "db/main_db.h"
#include "db/prompt/update_prompt.h"
#include "loom/app/log_error.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::prompt::xhelper {

namespace {

// The list is held weakly while the row is written: the application may
// quit meanwhile.
scheduler::Task<xstd::Result<void>> apply_updated(loom::app::AsyncApp app, scheduler::Task<xstd::Result<void>> write,
                                                  std::int64_t prompt_id, xstd::SharedString name, xstd::SharedString content,
                                                  loom::app::WeakEntity<loom::app::EntityList<Prompt>> weak_list) {
  auto written = co_await std::move(write);
  CO_TRY(std::move(written));
  XLOG_DEBUG(kUpdatePromptTarget, "prompt_id={}", prompt_id);
  co_return app.try_update([&](loom::app::App& cx) -> xstd::Result<void> {
    const auto list = TRY(weak_list.upgrade_or_released());
    auto prompt = find_prompt(cx, list, prompt_id);
    // A prompt that left the list while the write ran is no failure: the row is stored and there
    // is nothing to show.
    if (!prompt) return xstd::ok();
    prompt->update(cx, [&](Prompt& p, loom::app::Context<Prompt>& pcx) {
      p.name = name;
      p.content = content;
      pcx.notify();
    });
    return xstd::ok();
  });
}

}  // namespace

void update_prompt(loom::app::App& app, std::int64_t prompt_id, xstd::SharedString name, xstd::SharedString content,
                   PromptList list, std::source_location location) {
  XLOG_DEBUG("quorvel_ai_chat::db::prompt::update_prompt", "update_prompt");
  auto pool = db::main_db::pool(app);
  auto write = xruntime::spawn_runtime(app, [pool, prompt_id, name, content]() mutable {
    // The closure owns its copies, since the views below must stay valid after update_prompt has
    // returned.
    return pool.run([prompt_id, name, content](xdb::sqlite::Connection& conn) {
      return db::prompt::update_prompt(conn, prompt_id, name.view(), content.view());
    });
  });
  loom::app::task_detach_and_log_err(
      app, apply_updated(app.to_async(), std::move(write), prompt_id, std::move(name), std::move(content), list.downgrade()),
      location);
}

}  // namespace quorvel_ai_chat::models::prompt::xhelper
