/*
 * Keeps a mutex-guarded map from hold id to an optional write callback, shared by LastWrites
 * copies and their Hold objects. Taking a hold adds an entry, releasing it erases the entry, and
 * held() counts what remains. write_now() takes the callbacks but leaves the entries, so the count
 * falls only as holders let go.
 */
#include "db/last_writes.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace quorvel_ai_chat::db {

struct LastWrites::Registry {
  std::mutex mutex;
  std::uint64_t next_id { 1 };
  std::map<std::uint64_t, xstd::UniqueFunction<void()>> holders;
};

LastWrites::Hold::Hold(Hold&& other) noexcept
    : m_registry(std::move(other.m_registry)), m_id(std::exchange(other.m_id, 0)) {}

LastWrites::Hold& LastWrites::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    // The hold owned so far goes first, or its entry would stay counted with nobody left to
    // release it.
    release();
    m_registry = std::move(other.m_registry);
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

void LastWrites::Hold::release() {
  // Emptying m_registry makes a second release() return at once, and the local pointer keeps the
  // mutex alive until the lock is gone.
  auto registry = std::exchange(m_registry, nullptr);
  if (!registry) return;
  xstd::UniqueFunction<void()> holder;
  {
    std::lock_guard lock(registry->mutex);
    auto found = registry->holders.find(m_id);
    if (found == registry->holders.end()) return;
    // NOTE: the holder goes outside the lock: what it owns may take a hold.
    holder = std::move(found->second);
    registry->holders.erase(found);
  }
}

LastWrites::LastWrites() : m_registry(std::make_shared<Registry>()) {}

LastWrites::Hold LastWrites::hold(xstd::UniqueFunction<void()> write_now) const {
  std::lock_guard lock(m_registry->mutex);
  const std::uint64_t id = m_registry->next_id++;
  m_registry->holders.emplace(id, std::move(write_now));
  return Hold(m_registry, id);
}

std::size_t LastWrites::held() const {
  std::lock_guard lock(m_registry->mutex);
  return m_registry->holders.size();
}

void LastWrites::write_now() const {
  std::vector<xstd::UniqueFunction<void()>> calls;
  {
    std::lock_guard lock(m_registry->mutex);
    for (auto& [id, holder] : m_registry->holders) {
      // Swapping in an empty callback keeps the entry counted, while a second write_now() finds
      // nothing left to call.
      if (holder) calls.push_back(std::exchange(holder, {}));
    }
  }
  for (auto& call : calls) call();
}

}  // namespace quorvel_ai_chat::db
