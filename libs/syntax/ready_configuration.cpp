#include "syntax/ready_configuration.h"

#include <memory>

#include "loom/app/app.h"
#include "loom/app/redraw_windows.h"
#include "syntax/syntax_manager.h"

namespace syntax {

namespace {

// Builds on a pool thread, with the kinds its code may embed (whose
// grammars its injections parse with), then has every window draw again.
// The task holds the table weakly: a replaced manager or a quit builds
// nothing.
scheduler::Task<void> build_then_redraw(loom::app::WeakApp app, std::weak_ptr<const ConfigurationTable> table,
                                        SyntaxKind kind) {
  auto build = app.background_executor().spawn_with_priority(scheduler::Priority::Low,
                                                             [table, kind]() -> scheduler::Task<void> {
    auto held = table.lock();
    if (!held) co_return;
    if (const HighlightConfiguration* config = held->get(kind))
      for (const auto& [embedded, query] : config->injection_queries) (void)held->get(embedded);
  });
  co_await build;
  (void)app.update([](loom::app::App& cx) { loom::app::defer_redraw_all_windows(cx); });
}

}  // namespace

std::optional<const HighlightConfiguration*> ready_configuration(loom::app::App& app, SyntaxKind kind) {
  if (kind == SyntaxKind::None) kind = SyntaxKind::Plain;
  const auto& manager = app.global<SyntaxManager>();
  if (!manager.configurations) return nullptr;
  const ConfigurationTable& table = *manager.configurations;
  if (table.is_settled(kind)) return table.get(kind);
  if (table.claim(kind)) {
    app.foreground_executor()
        .spawn(build_then_redraw(app.to_async(), std::weak_ptr<const ConfigurationTable>(manager.configurations), kind))
        .detach();
  }
  return std::nullopt;
}

}  // namespace syntax
