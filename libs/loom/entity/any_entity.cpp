/*
 * Keeps an entity's count in step with its handles: a first handle or a copy registers with the
 * count table, a move hands the registration over, and release gives it back. A null id marks a
 * handle that holds nothing and leaves the table alone.
 */
#include "loom/entity/any_entity.h"

#include "loom/entity/count_table.h"
#include "xstd/panic.h"

namespace loom::entity {

AnyEntity::AnyEntity(EntityId id, TypeId type, std::weak_ptr<EntityCountTable> table, std::string_view type_name)
    : m_entity_id(id), m_type_id(type) {
  auto strong = table.lock();
  if (!strong) xstd::panic("entity count table is gone");
  m_leak_handle = strong->register_handle(id, type_name);
  m_count_table = strong.get();
}

AnyEntity::AnyEntity(const AnyEntity& other)
    : m_entity_id(other.m_entity_id), m_count_table(other.m_count_table), m_type_id(other.m_type_id) {
  if (other.empty()) return;
  m_leak_handle = m_count_table->clone_handle(m_entity_id);
}

AnyEntity& AnyEntity::operator=(const AnyEntity& other) {
  if (this != &other) {
    // The new count is taken before the old one is given back, so a clone that throws leaves this
    // handle as it was.
    AnyEntity copy(other);
    *this = std::move(copy);
  }
  return *this;
}

AnyEntity& AnyEntity::operator=(AnyEntity&& other) noexcept {
  if (this != &other) {
    release();
    m_entity_id = std::exchange(other.m_entity_id, EntityId::null());
    m_count_table = std::exchange(other.m_count_table, nullptr);
    m_type_id = other.m_type_id;
    m_leak_handle = other.m_leak_handle;
  }
  return *this;
}

void AnyEntity::release() {
  if (m_entity_id.is_null()) return;
  // Cleared before the drop, so that a second release finds a null id and does nothing.
  const EntityId id = std::exchange(m_entity_id, EntityId::null());
  std::exchange(m_count_table, nullptr)->drop_handle(id, m_leak_handle);
}

AnyWeakEntity AnyEntity::downgrade() const {
  if (empty()) return AnyWeakEntity(m_entity_id, {}, m_type_id);
  return AnyWeakEntity(m_entity_id, m_count_table->weak_from_this(), m_type_id);
}

std::string AnyEntity::debug() const { return "AnyEntity { entity_id: " + m_entity_id.debug() + " }"; }

std::optional<AnyEntity> AnyWeakEntity::upgrade() const {
  if (m_entity_id.is_null()) return std::nullopt;
  auto table = m_count_table.lock();
  if (!table) return std::nullopt;
  auto handle = table->upgrade_handle(m_entity_id);
  if (!handle) return std::nullopt;
  // upgrade_handle has already taken the count, so this constructor only stores it; the local
  // `table` keeps the raw pointer valid until then.
  return AnyEntity(m_entity_id, m_type_id, table.get(), *handle);
}

}  // namespace loom::entity
