#include "loom/window/element_state_store.h"

#include "xstd/panic.h"

namespace loom::window {

namespace {
constexpr std::size_t kMinSlots = 64;
constexpr std::uint64_t kNeverTouched = ~std::uint64_t {0};
std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
}  // namespace

std::uint64_t ElementStateStore::hash_of(const element::GlobalElementId& id, TypeId type) {
  element::FxHasher h;
  h.write(id.hash());
  h.write(type.low);
  // Spread the bits: the table takes its slot from the low ones.
  return h.finish() * 0x9e3779b97f4a7c15ull;
}

std::size_t ElementStateStore::probe(const element::GlobalElementId& id, TypeId type, std::uint64_t hash) const {
  const std::size_t mask = m_slots.size() - 1;
  const std::uint32_t tag = tag_of(hash);
  for (std::size_t i = (hash >> 7) & mask;; i = (i + 1) & mask) {
    const Slot& slot = m_slots[i];
    if (slot.entry == kNone) return i;
    if (slot.tag != tag) continue;
    const Entry& entry = m_entries[slot.entry];
    if (entry.hash == hash && entry.key->type == type && entry.key->id == id) return i;
  }
}

void ElementStateStore::mark(Entry& entry, std::uint64_t draw) {
  if (m_marked_draw != draw) {
    m_marked_draw = draw;
    m_marked = 0;
  }
  if (entry.stamp != draw) {
    entry.stamp = draw;
    ++m_marked;
  }
}

std::optional<ElementStateStore::Touched> ElementStateStore::touch(const element::GlobalElementId& id, TypeId type,
                                                                   std::uint64_t draw) {
  if (m_live == 0) return std::nullopt;
  const std::uint64_t hash = hash_of(id, type);
  const Slot& slot = m_slots[probe(id, type, hash)];
  if (slot.entry == kNone) return std::nullopt;
  Entry& entry = m_entries[slot.entry];
  mark(entry, draw);
  return Touched {&entry.box, {slot.entry, entry.generation}};
}

bool ElementStateStore::touch(ElementStateRef ref, std::uint64_t draw) {
  if (ref.index >= m_entries.size()) return false;
  Entry& entry = m_entries[ref.index];
  if (!entry.key || entry.generation != ref.generation) return false;
  mark(entry, draw);
  return true;
}

ElementStateRef ElementStateStore::insert(const element::GlobalElementId& id, TypeId type, AnyBox box,
                                          std::uint64_t draw) {
  if ((m_live + 1) * 2 > m_slots.size()) rebuild_index(std::max(kMinSlots, m_slots.size() * 2));
  std::uint32_t index = m_free_head;
  if (index != kNone) {
    m_free_head = m_entries[index].next_free;
  } else {
    if (m_entries.size() >= kNone) xstd::panic("the element state store is full");
    index = static_cast<std::uint32_t>(m_entries.size());
    m_entries.emplace_back();
  }
  Entry& entry = m_entries[index];
  entry.key.emplace(element::ElementStateKey {id, type});
  entry.hash = hash_of(id, type);
  entry.box = std::move(box);
  entry.next_free = kNone;
  entry.stamp = kNeverTouched;
  mark(entry, draw);
  ++m_live;
  Slot& slot = m_slots[probe(id, type, entry.hash)];
  if (slot.entry != kNone) xstd::panic("an element state was stored twice under one key");
  slot = {index, tag_of(entry.hash)};
  return {index, entry.generation};
}

void ElementStateStore::place_in_index(std::uint32_t index) {
  const std::size_t mask = m_slots.size() - 1;
  const std::uint64_t hash = m_entries[index].hash;
  std::size_t i = (hash >> 7) & mask;
  while (m_slots[i].entry != kNone) i = (i + 1) & mask;
  m_slots[i] = {index, tag_of(hash)};
}

void ElementStateStore::rebuild_index(std::size_t slot_count) {
  m_slots.assign(slot_count, Slot {});
  for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].key) place_in_index(i);
  }
}

void ElementStateStore::finish_draw(std::uint64_t draw) {
  const std::size_t kept = m_marked_draw == draw ? m_marked : 0;
  if (kept == m_live) return;
  // NOTE: boxes are dropped after the table is consistent again: a state's
  // destructor may be anything.
  std::vector<AnyBox> dropped;
  dropped.reserve(m_live - kept);
  for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
    Entry& entry = m_entries[i];
    if (!entry.key || entry.stamp == draw) continue;
    dropped.push_back(std::move(entry.box));
    entry.key.reset();
    ++entry.generation;
    entry.next_free = m_free_head;
    m_free_head = i;
    --m_live;
  }
  rebuild_index(m_slots.size());
}

}  // namespace loom::window
