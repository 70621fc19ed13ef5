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
  const std::uint64_t number = m_handle_counter++;
  auto [record, inserted] = m_entity_records.try_emplace(id);
  if (inserted) record->second.type_name = type_name ? std::string(*type_name) : std::string("<unknown>");
  std::optional<Backtrace> trace;
  if (backtraces_enabled()) trace = Backtrace::capture();
  // Numbers only grow, so the set never holds this one yet.
  m_numbers.insert(number_key(number));
  m_handles.push_back({id, std::move(trace)});
  ++record->second.handle_count;
  return number;
}

void LeakDetector::handle_dropped(EntityId id, std::uint64_t handle) {
  auto record = m_entity_records.find(id);
  if (record == m_entity_records.end()) return;
  const auto place = m_numbers.position(number_key(handle));
  if (!place || !(m_handles[*place].entity == id)) return;
  // The set moves its last member into the erased one's place; the
  // handles follow.
  m_numbers.erase(number_key(handle));
  if (*place + 1 != m_handles.size()) m_handles[*place] = std::move(m_handles.back());
  m_handles.pop_back();
  if (--record->second.handle_count == 0) m_entity_records.erase(record);
}

std::string LeakDetector::report() const {
  struct Live {
    std::uint64_t number;
    const Handle* handle;
  };
  std::vector<Live> live;
  live.reserve(m_handles.size());
  std::size_t i = 0;
  for (EntityId key : m_numbers) live.push_back({key.as_u64(), &m_handles[i++]});
  std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) {
    const auto ea = a.handle->entity.as_u64();
    const auto eb = b.handle->entity.as_u64();
    return ea != eb ? ea < eb : a.number < b.number;
  });
  std::string text;
  for (const Live& entry : live) {
    const Handle& handle = *entry.handle;
    auto record = m_entity_records.find(handle.entity);
    const std::string type_name = record == m_entity_records.end() ? std::string("<unknown>") : record->second.type_name;
    text += fmt::format("Leaked handle for entity {} ({}):", type_name, handle.entity.debug());
    if (handle.trace) {
      text += fmt::format("\n{}\n", handle.trace->resolve("loom::entity::LeakDetector::handle_created"));
    } else {
      text += " (export LEAK_BACKTRACE to find allocation site)\n";
    }
  }
  return text;
}

}  // namespace loom::entity
