#include "loom/entity/entity_counter.h"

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
  record->second.handles.insert_or_assign(number, std::move(trace));
  return number;
}

void LeakDetector::handle_dropped(EntityId id, std::uint64_t handle) {
  auto record = m_entity_records.find(id);
  if (record == m_entity_records.end()) return;
  record->second.handles.erase(handle);
  if (record->second.handles.empty()) m_entity_records.erase(record);
}

std::string LeakDetector::report() const {
  std::string text;
  for (const auto& [id, record] : m_entity_records) {
    for (const auto& [number, trace] : record.handles) {
      (void)number;
      text += fmt::format("Leaked handle for entity {} ({}):", record.type_name, id.debug());
      if (trace) {
        text += fmt::format("\n{}\n", trace->resolve("loom::entity::LeakDetector::handle_created"));
      } else {
        text += " (export LEAK_BACKTRACE to find allocation site)\n";
      }
    }
  }
  return text;
}

}  // namespace loom::entity
