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

std::size_t LeakDetector::HandleTable::home_of(std::uint64_t number) const {
  return ((number * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
}

std::uint32_t* LeakDetector::HandleTable::find_slot(std::uint64_t number) {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = home_of(number);
  while (m_slots[i] != kEmpty && m_handles[m_slots[i]].number != number) i = (i + 1) & mask;
  return &m_slots[i];
}

void LeakDetector::HandleTable::grow() {
  m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, kEmpty);
  for (std::size_t n = 0; n < m_handles.size(); ++n) *find_slot(m_handles[n].number) = static_cast<std::uint32_t>(n);
}

void LeakDetector::HandleTable::insert(Handle handle) {
  if ((m_handles.size() + 1) * 2 > m_slots.size()) grow();
  std::uint32_t* slot = find_slot(handle.number);
  if (*slot != kEmpty) {
    m_handles[*slot] = std::move(handle);
    return;
  }
  *slot = static_cast<std::uint32_t>(m_handles.size());
  m_handles.push_back(std::move(handle));
}

bool LeakDetector::HandleTable::erase(std::uint64_t number, EntityId entity) {
  if (m_slots.empty()) return false;
  std::uint32_t* slot = find_slot(number);
  if (*slot == kEmpty || !(m_handles[*slot].entity == entity)) return false;
  const std::uint32_t pos = *slot;
  // Backward-shift deletion: later entries of the probe run move up unless
  // their home lies between the hole and them.
  const std::size_t mask = m_slots.size() - 1;
  std::size_t hole = static_cast<std::size_t>(slot - m_slots.data());
  for (std::size_t j = (hole + 1) & mask; m_slots[j] != kEmpty; j = (j + 1) & mask) {
    const std::size_t home = home_of(m_handles[m_slots[j]].number);
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    m_slots[hole] = m_slots[j];
    hole = j;
  }
  m_slots[hole] = kEmpty;
  const auto last = static_cast<std::uint32_t>(m_handles.size() - 1);
  if (pos != last) {
    *find_slot(m_handles[last].number) = pos;
    m_handles[pos] = std::move(m_handles[last]);
  }
  m_handles.pop_back();
  return true;
}

std::uint64_t LeakDetector::handle_created(EntityId id, std::optional<std::string_view> type_name) {
  const std::uint64_t number = m_handle_counter++;
  auto [record, inserted] = m_entity_records.try_emplace(id);
  if (inserted) record->second.type_name = type_name ? std::string(*type_name) : std::string("<unknown>");
  std::optional<Backtrace> trace;
  if (backtraces_enabled()) trace = Backtrace::capture();
  m_handles.insert({number, id, std::move(trace)});
  ++record->second.handle_count;
  return number;
}

void LeakDetector::handle_dropped(EntityId id, std::uint64_t handle) {
  auto record = m_entity_records.find(id);
  if (record == m_entity_records.end()) return;
  if (!m_handles.erase(handle, id)) return;
  if (--record->second.handle_count == 0) m_entity_records.erase(record);
}

std::string LeakDetector::report() const {
  std::vector<const Handle*> live;
  live.reserve(m_handles.handles().size());
  for (const Handle& handle : m_handles.handles()) live.push_back(&handle);
  std::sort(live.begin(), live.end(), [](const Handle* a, const Handle* b) {
    return a->entity.as_u64() != b->entity.as_u64() ? a->entity.as_u64() < b->entity.as_u64() : a->number < b->number;
  });
  std::string text;
  for (const Handle* handle : live) {
    auto record = m_entity_records.find(handle->entity);
    const std::string& type_name = record == m_entity_records.end() ? std::string("<unknown>") : record->second.type_name;
    text += fmt::format("Leaked handle for entity {} ({}):", type_name, handle->entity.debug());
    if (handle->trace) {
      text += fmt::format("\n{}\n", handle->trace->resolve("loom::entity::LeakDetector::handle_created"));
    } else {
      text += " (export LEAK_BACKTRACE to find allocation site)\n";
    }
  }
  return text;
}

}  // namespace loom::entity
