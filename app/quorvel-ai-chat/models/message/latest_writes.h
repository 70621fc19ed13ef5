#pragma once
// LatestWrites<T>: the writes of one field of message rows (the bookmark
// flag, the content), so that a row ends with the last change whatever
// order the database runs them in. Each change is a ticket; a write runs
// under its message's lock and stores the newest value asked for at that
// moment, so an older write that runs late stores the newer value too. The
// value last stored is kept while tickets are open: a failed newest write
// puts the screen back to it.
//
//   auto ticket = writes->ask(id, shown_before, wanted);            // main thread
//   pool.run([=](Connection& c) { return writes->write(ticket, [&](const T& v) { return store(c, id, v); }); });
//   if (auto back = writes->finish(ticket, failed)) show(*back);     // main thread
//
// Thread-safe: asked and finished on the main thread, written on the
// connections' workers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "xstd/result.h"

namespace quorvel_ai_chat::models::message {

template <class T>
class LatestWrites {
 public:
  struct Ticket {
    std::int64_t message_id { 0 };
    std::uint64_t number { 0 };
  };

  // A change of the message's field from `shown` (what the screen held, and
  // so the row, when no write of it is open) to `wanted`.
  Ticket ask(std::int64_t message_id, const T& shown, T wanted) {
    std::lock_guard lock(m_lock);
    std::shared_ptr<Slot>& slot = m_slots[message_id];
    if (!slot) {
      slot = std::make_shared<Slot>();
      slot->stored = shown;
    }
    slot->wanted = std::move(wanted);
    slot->latest = ++m_numbers;
    ++slot->open;
    return {message_id, slot->latest};
  }

  // Stores the newest wanted value through `store`, under the message's
  // lock; the stored value follows a success.
  xstd::Result<void> write(const Ticket& ticket, const std::function<xstd::Result<void>(const T&)>& store) {
    std::shared_ptr<Slot> slot = find(ticket.message_id);
    if (!slot) return xstd::ok();
    std::lock_guard running(slot->running);
    T value = [&] {
      std::lock_guard lock(m_lock);
      return slot->wanted;
    }();
    auto stored = store(value);
    if (stored.ok()) {
      std::lock_guard lock(m_lock);
      slot->stored = std::move(value);
    }
    return stored;
  }

  // The ticket's end. When its write failed and no newer change was asked
  // for, the value to show again: the one last stored (which is wanted from
  // now on).
  std::optional<T> finish(const Ticket& ticket, bool failed) {
    std::lock_guard lock(m_lock);
    auto it = m_slots.find(ticket.message_id);
    if (it == m_slots.end()) return std::nullopt;
    Slot& slot = *it->second;
    std::optional<T> back;
    if (failed && slot.latest == ticket.number) {
      slot.wanted = slot.stored;
      back = slot.stored;
    }
    if (--slot.open == 0) m_slots.erase(it);
    return back;
  }

  std::size_t open_messages() const {
    std::lock_guard lock(m_lock);
    return m_slots.size();
  }

 private:
  struct Slot {
    std::mutex running;
    T stored {};
    T wanted {};
    std::uint64_t latest { 0 };
    std::size_t open { 0 };
  };
  std::shared_ptr<Slot> find(std::int64_t message_id) const {
    std::lock_guard lock(m_lock);
    auto it = m_slots.find(message_id);
    return it == m_slots.end() ? nullptr : it->second;
  }

  mutable std::mutex m_lock;
  std::uint64_t m_numbers { 0 };
  std::map<std::int64_t, std::shared_ptr<Slot>> m_slots;
};

}  // namespace quorvel_ai_chat::models::message
