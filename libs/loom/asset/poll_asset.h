#pragma once
// The element-facing asset request. An asset kind K names its source and
// output types and its load:
//
//   struct K {
//     using Source = ...;   // hashable by K::hash, copyable
//     using Output = ...;   // copyable; failures are outputs too
//     static std::uint64_t hash(const Source&);
//     static executor::Task<Output> load(Source, app::App&);  // runs on the background executor
//   };
//
// `asset_task` takes the key's task from the app's table or starts it;
// `poll_asset` answers at once with the output, or with nothing yet, and
// then makes sure the view that asked first is redrawn on arrival.
//
//   auto bytes = asset::poll_asset<SvgFileAsset>(window, path, app);
//   if (!bytes) return;   // not yet: the view is notified when it arrives

#include <optional>
#include <utility>

#include "loom/app/app.h"
#include "loom/asset/asset_key.h"
#include "loom/asset/shared_task.h"
#include "xstd/panic.h"

namespace loom::asset {

template <class K>
AssetKey asset_key(const typename K::Source& source) {
  return {type_id<K>(), K::hash(source)};
}

template <class K>
std::pair<SharedTask<typename K::Output>, bool> asset_task(app::App& app, const typename K::Source& source) {
  using Task = SharedTask<typename K::Output>;
  const AssetKey key = asset_key<K>(source);
  auto& tasks = app.asset_tasks();
  if (auto found = tasks.find(key); found != tasks.end()) {
    Task* task = found->second.template get<Task>();
    if (!task) xstd::panic("called `Result::unwrap()` on an `Err` value");
    return {*task, false};
  }
  Task task = Task::spawn(app.background_executor(), K::load(source, app));
  tasks.emplace(key, AnyBox::make<Task>(task));
  return {std::move(task), true};
}

// The window's next frame notifies the view (or, for a window drawn without
// views, redraws it).
void notify_view_next_frame(const app::AsyncWindowContext& cx, std::optional<entity::EntityId> view);

template <class K>
std::optional<typename K::Output> poll_asset(window::Window& window, const typename K::Source& source, app::App& app) {
  auto [task, is_new] = asset_task<K>(app, source);
  if (auto done = task.poll()) return done;
  if (is_new) {
    // NOTE: only the first request waits for the arrival; later requests
    // of a loading key show the asset when they are drawn again anyway.
    app::AsyncWindowContext cx {window.handle(), app.to_async()};
    app.foreground_executor()
        .spawn([task = std::move(task), cx, view = window.current_view_if_any()]() mutable -> executor::Task<void> {
          (void)co_await task;
          notify_view_next_frame(cx, view);
        })
        .detach();
  }
  return std::nullopt;
}

}  // namespace loom::asset
