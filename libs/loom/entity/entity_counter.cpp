/*
 * Tracks live handles in reusable slots, with a count per entity index, so that handles still
 * registered can be listed. handle_created takes a slot from a free list and returns a token for
 * it; handle_dropped ignores a token that no longer matches and otherwise puts the slot back.
 * report sorts the live slots and adds the creation trace where one was captured.
 */
#include "loom/entity/entity_counter.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

namespace loom::entity {

std::string EntityId::debug() const {
  if (is_null()) return "EntityId(null)";
  return fmt::format("EntityId({}v{})", index, version);
}

bool LeakDetector::backtraces_enabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("LEAK_BACKTRACE");
    return value && *value;
  }();
  return enabled;
}

std::uint64_t LeakDetector::handle_created(EntityId id, std::optional<std::string_view> type_name) {
  // A record starts over when its index is new, has no live handles or holds another version.
  // Clones pass no type name, so the name given with the first handle stays.
  if (id.index >= m_records.size() || m_records[id.index].handle_count == 0 ||
      m_records[id.index].version != id.version) {
    start_record(id, type_name);
  }
  ++m_records[id.index].handle_count;
  if (m_free_head == kNoSlot) add_handle_slot();
  const std::uint32_t slot = m_free_head;
  Handle& handle = m_handles[slot];
  m_free_head = handle.next_free;
  handle.entity = id;
  handle.next_free = kLive;
  handle.number = m_handle_counter++;
  if (backtraces_enabled()) capture_trace(slot);
  ++m_live;
  // Slot 3 in generation 2 gives 0x200000003; handle_dropped splits it again.
  return (std::uint64_t(handle.generation) << 32) | slot;
}

void LeakDetector::handle_dropped(EntityId id, std::uint64_t token) {
  const auto slot = static_cast<std::uint32_t>(token);
  if (slot >= m_handles.size()) return;
  Handle& handle = m_handles[slot];
  if (handle.next_free != kLive || handle.generation != static_cast<std::uint32_t>(token >> 32) ||
      !(handle.entity == id))
    return;
  // From here on the same token fails the generation check, so dropping it twice changes nothing,
  // even once the slot is reused.
  ++handle.generation;
  handle.next_free = m_free_head;
  m_free_head = slot;
  if (slot < m_traces.size()) m_traces[slot].reset();
  --m_live;
  if (id.index < m_records.size()) {
    Record& record = m_records[id.index];
    // The record may have passed to another version of this index; its count then belongs to other
    // handles and is left alone.
    if (record.version == id.version && record.handle_count > 0) --record.handle_count;
  }
}

void LeakDetector::start_record(EntityId id, std::optional<std::string_view> type_name) {
  if (id.index >= m_records.size()) {
    m_records.resize(std::size_t(id.index) + 1);
    m_type_names.resize(std::size_t(id.index) + 1);
  }
  m_records[id.index] = {id.version, 0};
  m_type_names[id.index] = type_name ? *type_name : std::string_view("<unknown>");
}

void LeakDetector::add_handle_slot() {
  m_free_head = static_cast<std::uint32_t>(m_handles.size());
  m_handles.emplace_back();
}

void LeakDetector::capture_trace(std::uint32_t slot) {
  if (slot >= m_traces.size()) m_traces.resize(std::size_t(slot) + 1);
  m_traces[slot] = Backtrace::capture();
}

std::optional<std::string_view> LeakDetector::type_name(EntityId id) const {
  if (id.index >= m_records.size()) return std::nullopt;
  const Record& record = m_records[id.index];
  if (record.handle_count == 0 || record.version != id.version) return std::nullopt;
  return m_type_names[id.index];
}

std::string LeakDetector::report() const {
  std::vector<const Handle*> live;
  live.reserve(m_live);
  for (const Handle& handle : m_handles)
    if (handle.next_free == kLive) live.push_back(&handle);
  // as_u64 has the version in the high half, so version 1 of index 9 comes before version 3 of
  // index 2, unlike with EntityId's operator<.
  std::sort(live.begin(), live.end(), [](const Handle* a, const Handle* b) {
    const auto ea = a->entity.as_u64();
    const auto eb = b->entity.as_u64();
    return ea != eb ? ea < eb : a->number < b->number;
  });
  std::string text;
  for (const Handle* handle : live) {
    const std::string name(type_name(handle->entity).value_or("<unknown>"));
    text += fmt::format("Leaked handle for entity {} ({}):", name, handle->entity.debug());
    // Sorting lost the slot order, so the handle's address gives back its index into m_traces,
    // which may be shorter than m_handles.
    const auto slot = static_cast<std::size_t>(handle - m_handles.data());
    if (slot < m_traces.size() && m_traces[slot]) {
      text += fmt::format("\n{}\n", m_traces[slot]->resolve("loom::entity::LeakDetector::handle_created"));
    } else {
      text += " (export LEAK_BACKTRACE to find allocation site)\n";
    }
  }
  return text;
}

}  // namespace loom::entity
