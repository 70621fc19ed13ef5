/*
 * Deletes a prompt's row, then takes its entity out of the list. delete_prompt starts the work and
 * returns at once, while apply_deleted awaits the database and filters the list inside an app
 * update. The filtering has two passes: the first reads the ids into a list of flags, the second
 * moves the flagged entities into a new list that replaces the old one.
 */
#include "models/prompt/xhelper/delete_prompt.h"

#include <algorithm>

#include "db/main_db.h"
#include "db/prompt/delete_prompt.h"
#include "loom/app/log_error.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::prompt::xhelper {

namespace {

// The list is held weakly while the row is written: the application may
// quit meanwhile.
scheduler::Task<xstd::Result<void>> apply_deleted(loom::app::AsyncApp app, scheduler::Task<xstd::Result<void>> write,
                                                  std::int64_t prompt_id, loom::app::WeakEntity<loom::app::EntityList<Prompt>> weak_list) {
  auto written = co_await std::move(write);
  // An error returns here, so the list changes only after the delete has succeeded.
  CO_TRY(std::move(written));
  XLOG_DEBUG(kDeletePromptTarget, "prompt_id={}", prompt_id);
  co_return app.try_update([&](loom::app::App& cx) -> xstd::Result<void> {
    const auto list = TRY(weak_list.upgrade_or_released());
    // The ids read first: the list's lease leaves its prompts free to read.
    std::vector<bool> keep;
    for (const auto& entity : list.read(cx)) keep.push_back(entity.read(cx).id != prompt_id);
    list.update(cx, [&](loom::app::EntityList<Prompt>& prompts, loom::app::Context<loom::app::EntityList<Prompt>>& lcx) {
      loom::app::EntityList<Prompt> kept;
      for (std::size_t i = 0; i < prompts.size(); ++i) {
        // With ids 4, 7, 9 and prompt_id 7, the flags are true, false, true, and 4 and 9 are kept
        // in that order. An entry past the end of the flags had no id read, so it stays.
        if (i >= keep.size() || keep[i]) kept.push_back(std::move(prompts[i]));
      }
      prompts = std::move(kept);
      // Runs even when no entry had the id; observers then see an unchanged list.
      lcx.notify();
    });
    return xstd::ok();
  });
}

}  // namespace

void delete_prompt(loom::app::App& app, std::int64_t prompt_id, PromptList list, std::source_location location) {
  XLOG_DEBUG(kDeletePromptTarget, "delete_prompt");
  auto pool = db::main_db::pool(app);
  auto write = xruntime::spawn_runtime(app, [pool, prompt_id]() mutable {
    return pool.run([prompt_id](xdb::sqlite::Connection& conn) { return db::prompt::delete_prompt(conn, prompt_id); });
  });
  loom::app::task_detach_and_log_err(app, apply_deleted(app.to_async(), std::move(write), prompt_id, list.downgrade()),
                                     location);
}

}  // namespace quorvel_ai_chat::models::prompt::xhelper
