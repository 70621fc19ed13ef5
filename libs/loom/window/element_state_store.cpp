/*
 * Keeps entries in fixed blocks and finds them by key through a separate table of slots that hold
 * entry indices. Finding, touching or adding an entry stamps it with the draw's number and counts
 * it once for that draw, so a finished draw can tell from two counts whether anything has to go.
 * Dropped entries lose their key, move to the next generation and join a free list that later
 * additions use first.
 */
#include "loom/window/element_state_store.h"

#include "xstd/panic.h"

namespace loom::window {

namespace {
constexpr std::size_t kMinSlots = 64;
// Given to a new or reused entry before it is marked, so that its old stamp cannot equal the draw
// and leave it uncounted.
constexpr std::uint64_t kNeverTouched = ~std::uint64_t {0};
std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
}  // namespace

ElementStateStore::~ElementStateStore() {
  for (std::uint32_t i = 0; i < m_entry_count; ++i) {
    if (entry(i).key) destroy_state(entry(i));
  }
}

void ElementStateStore::panic_type(std::string_view requested) {
  xstd::panic("invalid element state type for id, requested " + std::string(requested));
}

void ElementStateStore::destroy_state(Entry& e) {
  // Where the state sits is not stored: a pointer equal to the entry's own buffer means inline,
  // any other a heap object.
  if (e.ops) e.ops->destroy(e.state, e.state == static_cast<void*>(e.inline_state));
  e.state = nullptr;
  e.ops = nullptr;
}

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
  // Ends at the key's slot or at the first empty one, where the key would go. The table must have
  // slots and at least one empty, or the loop would not end; the mask needs a power of two.
  for (std::size_t i = (hash >> 7) & mask;; i = (i + 1) & mask) {
    const Slot& slot = m_slots[i];
    if (slot.entry == kNone) return i;
    if (slot.tag != tag) continue;
    const Entry& e = entry(slot.entry);
    if (e.hash == hash && e.key->type == type && e.key->id == id) return i;
  }
}

void ElementStateStore::mark(Entry& e, std::uint64_t draw) {
  if (m_marked_draw != draw) {
    m_marked_draw = draw;
    m_marked = 0;
  }
  if (e.stamp != draw) {
    e.stamp = draw;
    ++m_marked;
  }
}

std::optional<std::uint32_t> ElementStateStore::find(const element::GlobalElementId& id, TypeId type,
                                                     std::uint64_t draw) {
  // Also keeps probe away from a table that has no slots yet.
  if (m_live == 0) return std::nullopt;
  const Slot& slot = m_slots[probe(id, type, hash_of(id, type))];
  if (slot.entry == kNone) return std::nullopt;
  mark(entry(slot.entry), draw);
  return slot.entry;
}

bool ElementStateStore::touch(ElementStateRef ref, std::uint64_t draw) {
  if (ref.index >= m_entry_count) return false;
  Entry& e = entry(ref.index);
  if (e.generation != ref.generation) return false;
  mark(e, draw);
  return true;
}

std::uint32_t ElementStateStore::add(const element::GlobalElementId& id, TypeId type, std::uint64_t draw) {
  // Grows before the new entry gets its key, since a rebuild would otherwise index it too and the
  // check below would panic. With 64 slots, the 33rd live entry (66 > 64) doubles the table to
  // 128.
  if ((m_live + 1) * 2 > m_slots.size()) rebuild_index(std::max(kMinSlots, m_slots.size() * 2));
  std::uint32_t index = m_free_head;
  if (index != kNone) {
    m_free_head = entry(index).next_free;
  } else {
    if (m_entry_count == kNone) xstd::panic("the element state store is full");
    index = m_entry_count++;
    if ((index >> kBlockShift) == m_blocks.size()) m_blocks.push_back(std::make_unique<Block>());
  }
  Entry& e = entry(index);
  e.key.emplace(element::ElementStateKey {id, type});
  e.hash = hash_of(id, type);
  e.next_free = kNone;
  e.stamp = kNeverTouched;
  mark(e, draw);
  ++m_live;
  Slot& slot = m_slots[probe(id, type, e.hash)];
  if (slot.entry != kNone) xstd::panic("an element state was stored twice under one key");
  slot = {index, tag_of(e.hash)};
  return index;
}

void ElementStateStore::place_in_index(std::uint32_t index) {
  const std::size_t mask = m_slots.size() - 1;
  const std::uint64_t hash = entry(index).hash;
  std::size_t i = (hash >> 7) & mask;
  while (m_slots[i].entry != kNone) i = (i + 1) & mask;
  m_slots[i] = {index, tag_of(hash)};
}

void ElementStateStore::rebuild_index(std::size_t slot_count) {
  m_slots.assign(slot_count, Slot {});
  for (std::uint32_t i = 0; i < m_entry_count; ++i) {
    if (entry(i).key) place_in_index(i);
  }
}

void ElementStateStore::erase_from_index(std::uint32_t index) {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t hole = (entry(index).hash >> 7) & mask;
  while (m_slots[hole].entry != index) hole = (hole + 1) & mask;
  // Backward-shift deletion: a later slot of the probe run moves into the
  // hole unless its home lies after the hole.
  for (std::size_t j = (hole + 1) & mask; m_slots[j].entry != kNone; j = (j + 1) & mask) {
    const std::size_t home = (entry(m_slots[j].entry).hash >> 7) & mask;
    // True when the home lies after the hole and up to j, going round the end of the table. With
    // the hole at 62 and j at 1 of 64 slots, home 63 stays, while home 60 moves, as an empty slot
    // 62 would cut its probe short.
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    m_slots[hole] = m_slots[j];
    hole = j;
  }
  m_slots[hole] = Slot {};
}

void ElementStateStore::finish_draw(std::uint64_t draw) {
  // If this draw marked nothing, the count belongs to another draw and every entry goes.
  const std::size_t kept = m_marked_draw == draw ? m_marked : 0;
  if (kept == m_live) return;
  // NOTE: the table is made whole before any state is destroyed: a state's
  // destructor may be anything.
  std::vector<std::uint32_t> dropped;
  dropped.reserve(m_live - kept);
  for (std::uint32_t i = 0; i < m_entry_count; ++i) {
    Entry& e = entry(i);
    if (e.key && e.stamp != draw) dropped.push_back(i);
  }
  // A few leave the index one by one; many, by building it again.
  const bool rebuild = dropped.size() * 4 > m_live;
  for (std::uint32_t i : dropped) {
    if (!rebuild) erase_from_index(i);
    Entry& e = entry(i);
    e.key.reset();
    ++e.generation;
    --m_live;
  }
  // Runs after the keys are reset, because the rebuild indexes whatever still has one.
  if (rebuild) rebuild_index(m_slots.size());
  for (std::uint32_t i : dropped) {
    Entry& e = entry(i);
    destroy_state(e);
    // An entry becomes reusable only once its state is gone, so an insertion made by a destructor
    // cannot land in it too early.
    e.next_free = m_free_head;
    m_free_head = i;
  }
}

}  // namespace loom::window
