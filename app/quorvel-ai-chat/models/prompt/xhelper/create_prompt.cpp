/*
 * Writes a new prompt's row, then shows it. create_prompt starts the insert on the runtime and
 * returns at once; apply_created awaits the result and changes the list inside an app update. The
 * order matters because the entity needs the id that the insert returns, so it cannot be built
 * earlier.
 */
#include "models/prompt/xhelper/create_prompt.h"

#include "db/main_db.h"
#include "db/prompt/create_prompt.h"
#include "loom/app/log_error.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::prompt::xhelper {

namespace {

// The list is held weakly while the row is written: the application may
// quit meanwhile.
scheduler::Task<xstd::Result<void>> apply_created(loom::app::AsyncApp app, scheduler::Task<xstd::Result<std::int64_t>> write,
                                                  xstd::SharedString name, xstd::SharedString content, loom::app::WeakEntity<loom::app::EntityList<Prompt>> weak_list) {
  auto written = co_await std::move(write);
  // A failed insert leaves here with its error, before the list is touched, and the detached task
  // logs it.
  const std::int64_t prompt_id = CO_TRY(std::move(written));
  XLOG_DEBUG(kCreatePromptTarget, "prompt_id={}", prompt_id);
  co_return app.try_update([&](loom::app::App& cx) -> xstd::Result<void> {
    // A list released meanwhile ends the task with an error, though the row is already written and
    // stays.
    const auto list = TRY(weak_list.upgrade_or_released());
    auto prompt = cx.new_entity<Prompt>([&](auto&) { return Prompt {prompt_id, name, content}; });
    list.update(cx, [&](loom::app::EntityList<Prompt>& prompts, loom::app::Context<loom::app::EntityList<Prompt>>& lcx) {
      prompts.insert(prompts.begin(), std::move(prompt));
      // Index 0 matches the insertion at begin(); the two must change together, or listeners would
      // place the new row wrongly.
      lcx.emit(loom::app::ListChangeEvent<Prompt>::inserted(0));
      lcx.notify();
    });
    return xstd::ok();
  });
}

}  // namespace

void create_prompt(loom::app::App& app, xstd::SharedString name, xstd::SharedString content, PromptList list,
                   std::source_location location) {
  XLOG_DEBUG(kCreatePromptTarget, "create_prompt");
  auto pool = db::main_db::pool(app);
  // Both texts are captured by copy, since they are still needed below, where they move into
  // apply_created for the new entity.
  auto write = xruntime::spawn_runtime(app, [pool, name, content]() mutable {
    return pool.run([name, content](xdb::sqlite::Connection& conn) {
      return db::prompt::create_prompt(conn, name.view(), content.view());
    });
  });
  loom::app::task_detach_and_log_err(
      app, apply_created(app.to_async(), std::move(write), std::move(name), std::move(content), list.downgrade()), location);
}

}  // namespace quorvel_ai_chat::models::prompt::xhelper
