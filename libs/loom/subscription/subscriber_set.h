#pragma once
// SubscriberSet<Key, Callback>: the keyed callback container behind every
// observer, listener and hook list. Callbacks of one key run in
// registration order, and may insert, unsubscribe (themselves included),
// walk other keys or remove keys while they run. Main thread only.
//
//   auto [subscription, activate] = set.insert(key, callback);
//   activate();                       // the subscriber is called from now on
//   set.retain(key, [](auto& callback) { return callback(); });  // false drops it

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "loom/subscription/subscription.h"
#include "xstd/unique_function.h"
#include "xstd/panic.h"

namespace loom::subscription {

// The key of a set with one possible key.
struct Unit {
  friend constexpr bool operator<(Unit, Unit) { return false; }
  friend constexpr bool operator==(Unit, Unit) { return true; }
};

template <class Key, class Callback>
class SubscriberSet {
 public:
  SubscriberSet() : m_cell(std::make_shared<Cell>()) {}

  // The subscription and the activation step; the subscriber is stored
  // inactive and is never called until the step runs.
  std::pair<Subscription, xstd::UniqueFunction<void()>> insert(const Key& key, Callback callback) {
    auto active = std::make_shared<bool>(false);
    auto dropped = std::make_shared<bool>(false);
    std::uint64_t id = 0;
    {
      Borrow borrow(*m_cell);
      id = m_cell->next_subscriber_id++;
      auto& entry = m_cell->subscribers[key];
      if (!entry) entry.emplace();
      entry->emplace(id, Subscriber {active, dropped, std::move(callback)});
    }
    Subscription subscription([dropped, cell = m_cell, key, id]() {
      *dropped = true;
      std::optional<Subscriber> removed;
      {
        Borrow borrow(*cell);
        auto found = cell->subscribers.find(key);
        if (found == cell->subscribers.end() || !found->second) return;
        auto subscriber = found->second->find(id);
        if (subscriber != found->second->end()) {
          removed.emplace(std::move(subscriber->second));
          found->second->erase(subscriber);
          removed.reset();  // dropped while the cell is taken
        }
        if (found->second->empty()) cell->subscribers.erase(found);
      }
    });
    xstd::UniqueFunction<void()> activate([active]() { *active = true; });
    return {std::move(subscription), std::move(activate)};
  }

  // Takes the key's whole entry out and returns the callbacks of its active
  // subscribers in registration order; inactive ones are dropped uncalled.
  // Nothing is returned while the key is being walked.
  std::vector<Callback> remove(const Key& key) {
    std::optional<std::map<std::uint64_t, Subscriber>> entry;
    {
      Borrow borrow(*m_cell);
      auto found = m_cell->subscribers.find(key);
      if (found == m_cell->subscribers.end()) return {};
      entry = std::move(found->second);
      m_cell->subscribers.erase(found);
    }
    std::vector<Callback> callbacks;
    if (!entry) return callbacks;
    for (auto& [id, subscriber] : *entry) {
      (void)id;
      if (*subscriber.active) callbacks.push_back(std::move(subscriber.callback));
    }
    return callbacks;
  }

  // Walks the key's subscribers in registration order; `visitor(callback)`
  // answers whether to keep each one. No borrow is held while it runs.
  template <class Visitor>
  void retain(const Key& key, Visitor&& visitor) {
    std::map<std::uint64_t, Subscriber> walked;
    {
      Borrow borrow(*m_cell);
      auto found = m_cell->subscribers.find(key);
      if (found == m_cell->subscribers.end() || !found->second) return;
      walked = std::move(*found->second);
      found->second.reset();  // marks the key as being walked
    }
    // Copies of the set handle keep the cell alive if a callback drops the owner.
    std::shared_ptr<Cell> cell = m_cell;
    for (auto it = walked.begin(); it != walked.end();) {
      Subscriber& subscriber = it->second;
      if (!*subscriber.active) {
        ++it;
        continue;
      }
      if (*subscriber.dropped) {
        it = walked.erase(it);
        continue;
      }
      bool keep = visitor(subscriber.callback);
      if (!keep || *subscriber.dropped) {
        it = walked.erase(it);
      } else {
        ++it;
      }
    }
    Borrow borrow(*cell);
    auto found = cell->subscribers.find(key);
    if (found != cell->subscribers.end()) {
      if (found->second) walked.merge(*found->second);  // subscribers inserted during the walk
      cell->subscribers.erase(found);
    }
    if (!walked.empty()) cell->subscribers.emplace(key, std::move(walked));
  }

  std::size_t key_count() const {
    Borrow borrow(*m_cell);
    return m_cell->subscribers.size();
  }
  bool is_empty(const Key& key) const {
    Borrow borrow(*m_cell);
    auto found = m_cell->subscribers.find(key);
    return found == m_cell->subscribers.end() || !found->second || found->second->empty();
  }

 private:
  struct Subscriber {
    std::shared_ptr<bool> active;
    std::shared_ptr<bool> dropped;
    Callback callback;
  };
  struct Cell {
    std::map<Key, std::optional<std::map<std::uint64_t, Subscriber>>> subscribers;
    std::uint64_t next_subscriber_id { 0 };
    bool borrowed { false };
  };
  class Borrow {
   public:
    explicit Borrow(Cell& cell) : m_cell(cell) {
      if (m_cell.borrowed) xstd::panic("subscriber set already borrowed");
      m_cell.borrowed = true;
    }
    ~Borrow() { m_cell.borrowed = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;

   private:
    Cell& m_cell;
  };

  std::shared_ptr<Cell> m_cell;
};

}  // namespace loom::subscription
