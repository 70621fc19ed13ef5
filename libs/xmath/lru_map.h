#pragma once
// A map that forgets its least recently used entries beyond a count and a
// total weight (bytes, as the caller counts them). Not thread-safe; the
// engine's memos lock around it.
//
//   LruMap<std::string, int, Hash, Eq> map(2, 1024);
//   map.insert("a", 1, 8);
//   if (const int* v = map.find("a")) ...;  // "a" is now the most recent

#include <cstddef>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace xmath {

// How a memo has served: look-ups that found and missed, what it holds.
struct MemoStats {
  std::size_t hits { 0 };
  std::size_t misses { 0 };
  std::size_t entries { 0 };
  std::size_t bytes { 0 };
};

template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<>>
class LruMap {
 public:
  LruMap(std::size_t max_entries, std::size_t max_bytes) : m_max_entries(max_entries), m_max_bytes(max_bytes) {}

  // The value, now the most recent; null when absent. `K` may be any type
  // the hash and equality take.
  template <class K>
  const Value* find(const K& key) {
    auto found = m_map.find(key);
    if (found == m_map.end()) return nullptr;
    m_order.splice(m_order.begin(), m_order, found->second.place);
    return &found->second.value;
  }

  // Keeps the first value of a key; an entry heavier than the whole bound
  // is not kept.
  void insert(Key key, Value value, std::size_t bytes) {
    if (bytes > m_max_bytes || m_max_entries == 0 || m_map.count(key)) return;
    auto [it, inserted] = m_map.emplace(std::move(key), Node {std::move(value), bytes, {}});
    m_order.push_front(&it->first);
    it->second.place = m_order.begin();
    m_bytes += bytes;
    while (m_map.size() > m_max_entries || m_bytes > m_max_bytes) {
      auto last = m_map.find(*m_order.back());
      m_bytes -= last->second.bytes;
      m_order.pop_back();
      m_map.erase(last);
    }
  }

  std::size_t size() const { return m_map.size(); }
  std::size_t bytes() const { return m_bytes; }

 private:
  struct Node {
    Value value;
    std::size_t bytes { 0 };
    typename std::list<const Key*>::iterator place;
  };
  std::size_t m_max_entries;
  std::size_t m_max_bytes;
  std::size_t m_bytes { 0 };
  // Most recent first; the keys live in the map's nodes, which never move.
  std::list<const Key*> m_order;
  std::unordered_map<Key, Node, Hash, Equal> m_map;
};

// An LruMap behind a lock that builds what it lacks and counts its hits
// and misses: the shape of the engine's memos of shared, immutable values.
// The build runs outside the lock; two threads missing the same key at
// once both build, and the first value stays.
template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<>>
class LockedMemo {
 public:
  LockedMemo(std::size_t max_entries, std::size_t max_bytes) : m_map(max_entries, max_bytes) {}

  // The value of `key`; on a miss `build()`, kept with the weight
  // `weigh(value)` adds to the key's own.
  template <class Build, class Weigh>
  Value get(Key key, std::size_t key_bytes, Build&& build, Weigh&& weigh) {
    {
      std::lock_guard lock(m_mutex);
      if (const Value* found = m_map.find(key)) {
        ++m_hits;
        return *found;
      }
      ++m_misses;
    }
    Value value = build();
    const std::size_t bytes = key_bytes + weigh(value);
    std::lock_guard lock(m_mutex);
    m_map.insert(std::move(key), value, bytes);
    return value;
  }

  MemoStats stats() const {
    std::lock_guard lock(m_mutex);
    return {m_hits, m_misses, m_map.size(), m_map.bytes()};
  }

 private:
  mutable std::mutex m_mutex;
  LruMap<Key, Value, Hash, Equal> m_map;
  std::size_t m_hits { 0 };
  std::size_t m_misses { 0 };
};

}  // namespace xmath
