/*
 * Hands out window ids and takes them back under one lock. A slot's version counts 1 on first use,
 * 2 on release and 3 on reuse, so its low bit tells live from free. An index sits in the free list
 * just while its slot's version is even.
 */
#include "loom/window/window_id.h"

#include "xstd/panic.h"

namespace loom::window {

std::string WindowId::debug() const {
  return "WindowId(" + std::to_string(index) + "v" + std::to_string(version) + ")";
}

WindowId WindowIdAllocator::allocate() {
  ExclusiveGuard guard(m_lock);
  std::uint32_t index = 0;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
    // A freed slot's version is even, so setting the low bit moves it on by one, for example 2 to
    // 3.
    m_slots[index].version |= 1;
  } else {
    if (m_slots.size() >= 0xffffffffu) xstd::panic("window slot table is full");
    index = static_cast<std::uint32_t>(m_slots.size());
    m_slots.push_back({1, 0});
  }
  ++m_live;
  return {index, m_slots[index].version};
}

bool WindowIdAllocator::release(WindowId id) {
  ExclusiveGuard guard(m_lock);
  // The range check guards the lookup after it. The parity test refuses an id such as {0, 2},
  // which would match a freed slot and push its index twice.
  if (id.index >= m_slots.size() || m_slots[id.index].version != id.version || !(id.version & 1)) return false;
  m_slots[id.index].version += 1;
  m_free.push_back(id.index);
  --m_live;
  return true;
}

void WindowIdAllocator::release_all() {
  ExclusiveGuard guard(m_lock);
  for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
    if (m_slots[i].version & 1) {
      m_slots[i].version += 1;
      m_free.push_back(i);
      --m_live;
    }
  }
}

std::uint32_t WindowIdAllocator::live_count() {
  SharedGuard guard(m_lock);
  return m_live;
}

bool WindowIdAllocator::is_live(WindowId id) {
  SharedGuard guard(m_lock);
  return id.index < m_slots.size() && m_slots[id.index].version == id.version && (id.version & 1);
}

}  // namespace loom::window
