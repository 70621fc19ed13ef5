#include "app/app_state/xread_prompt_vec_entity.h"

#include "db/main_db.h"
#include "db/prompt/read_prompts.h"
#include "loom/app/entity_list.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::app::app_state {

scheduler::Task<xstd::Result<void>> xread_prompt_vec_entity(loom::app::AsyncApp app, Entity<AppState> strong) {
  // A weak handle while the read is out: the application may quit meanwhile.
  loom::app::WeakEntity<AppState> weak = strong.downgrade();
  strong = {};
  auto started = app.update([&](loom::app::App& cx) {
    auto pool = db::main_db::pool(cx);
    return xruntime::spawn_runtime(cx, [pool]() mutable {
      return pool.run([](xdb::sqlite::Connection& conn) { return db::prompt::read_prompts(conn); });
    });
  });
  auto read = CO_TRY(std::move(started));
  auto prompts = co_await std::move(read);
  std::vector<models::prompt::Prompt> values = CO_TRY(std::move(prompts));
  XLOG_DEBUG(kReadPromptVecEntityTarget, "prompts.len={}", values.size());
  auto upgraded = weak.upgrade();
  // The application quit while the read was out: nothing shows the prompts.
  if (!upgraded) co_return xstd::ok();
  Entity<AppState> app_state = std::move(*upgraded);
  co_return app.update([&](loom::app::App& cx) {
    auto list = app_state.read(cx).prompts;
    loom::app::rebuild_entity_list(cx, list, std::move(values));
    cx.notify(list.entity_id());
  });
}

}  // namespace quorvel_ai_chat::app::app_state
