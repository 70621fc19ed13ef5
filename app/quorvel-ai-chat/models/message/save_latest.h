#pragma once
// The write of one changed field of a message row through its LatestWrites
// (latest_writes.h), on the async runtime, awaited by a detached UI task.
// A failure shows the window's toast with `failure_text`, is logged at the
// caller's place, and, when no newer change was asked for, puts the value
// last stored back on the screen through `put_back`. While the write is
// out, the task holds the toaster weakly and `put_back` must hold what it
// touches weakly too: the application may quit meanwhile.
//
//   save_latest(app, state.pin_writes, id, shown, wanted, store, put_back, state.toaster_entity, "Unable to …");
//
// Included by the .cpp files that save; it brings in the runtime bridge.

#include <functional>
#include <memory>
#include <source_location>

#include "db/main_db.h"
#include "loom/app/app.h"
#include "loom/app/log_error.h"
#include "models/message/latest_writes.h"
#include "windows/xtoaster/xtoaster.h"
#include "xdb/sqlite/connection.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::message {

template <class T>
using StoreField = std::function<xstd::Result<void>(xdb::sqlite::Connection&, const T&)>;
template <class T>
using PutBack = std::function<void(loom::app::App&, const T&)>;

namespace detail {

template <class T>
scheduler::Task<xstd::Result<void>> await_latest(loom::app::AsyncApp app, scheduler::Task<xstd::Result<void>> write,
                                                 std::shared_ptr<LatestWrites<T>> writes,
                                                 typename LatestWrites<T>::Ticket ticket, PutBack<T> put_back,
                                                 loom::app::WeakEntity<windows::xtoaster::Toaster> weak_toaster,
                                                 xstd::SharedString failure_text) {
  auto written = co_await std::move(write);
  std::optional<T> back = writes->finish(ticket, written.is_error());
  if (written.ok()) co_return written;
  (void)app.update([&](loom::app::App& cx) {
    if (back) put_back(cx, *back);
    if (auto toaster = weak_toaster.upgrade()) windows::xtoaster::show_toast(cx, *toaster, failure_text);
  });
  co_return written;
}

}  // namespace detail

template <class T>
void save_latest(loom::app::App& app, const std::shared_ptr<LatestWrites<T>>& writes, std::int64_t message_id, T shown,
                 T wanted, StoreField<T> store, PutBack<T> put_back,
                 const loom::app::Entity<windows::xtoaster::Toaster>& toaster, xstd::SharedString failure_text,
                 std::source_location location) {
  auto ticket = writes->ask(message_id, shown, std::move(wanted));
  auto pool = db::main_db::pool(app);
  auto write = xruntime::spawn_runtime(app, [pool, writes, ticket, store = std::move(store)]() mutable {
    return pool.run([writes, ticket, store = std::move(store)](xdb::sqlite::Connection& conn) {
      return writes->write(ticket, [&](const T& value) { return store(conn, value); });
    });
  });
  loom::app::task_detach_and_log_err(app,
                                     detail::await_latest<T>(app.to_async(), std::move(write), writes, ticket,
                                                             std::move(put_back), toaster.downgrade(), std::move(failure_text)),
                                     location);
}

}  // namespace quorvel_ai_chat::models::message
