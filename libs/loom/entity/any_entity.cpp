#include "loom/entity/any_entity.h"

#include "loom/entity/count_table.h"
#include "xstd/panic.h"

namespace loom::entity {

AnyEntity::AnyEntity(EntityId id, TypeId type, std::weak_ptr<EntityCountTable> table, std::string_view type_name)
    : m_entity_id(id), m_count_table(std::move(table)), m_type_id(type) {
  auto strong = m_count_table.lock();
  if (!strong) xstd::panic("entity count table is gone");
  m_leak_handle = strong->register_handle(id, type_name);
}

AnyEntity AnyEntity::adopt(EntityId id, TypeId type, const std::weak_ptr<EntityCountTable>& table) {
  AnyEntity handle;
  handle.m_entity_id = id;
  handle.m_type_id = type;
  handle.m_count_table = table;
  auto strong = handle.m_count_table.lock();
  if (!strong) xstd::panic("entity count table is gone");
  handle.m_leak_handle = strong->register_handle(id, std::nullopt);
  return handle;
}

AnyEntity::AnyEntity(const AnyEntity& other) : m_entity_id(other.m_entity_id), m_type_id(other.m_type_id) {
  if (other.empty()) return;
  auto table = other.m_count_table.lock();
  if (!table) xstd::panic("cannot clone an entity handle after its entity map is gone");
  m_leak_handle = table->clone_handle(m_entity_id);
  m_count_table = other.m_count_table;
}

AnyEntity::AnyEntity(AnyEntity&& other) noexcept
    : m_entity_id(std::exchange(other.m_entity_id, EntityId::null())),
      m_count_table(std::move(other.m_count_table)),
      m_type_id(other.m_type_id),
      m_leak_handle(other.m_leak_handle) {}

AnyEntity& AnyEntity::operator=(const AnyEntity& other) {
  if (this != &other) {
    AnyEntity copy(other);
    *this = std::move(copy);
  }
  return *this;
}

AnyEntity& AnyEntity::operator=(AnyEntity&& other) noexcept {
  if (this != &other) {
    release();
    m_entity_id = std::exchange(other.m_entity_id, EntityId::null());
    m_count_table = std::move(other.m_count_table);
    m_type_id = other.m_type_id;
    m_leak_handle = other.m_leak_handle;
  }
  return *this;
}

AnyEntity::~AnyEntity() { release(); }

void AnyEntity::release() {
  if (m_entity_id.is_null()) return;
  const EntityId id = std::exchange(m_entity_id, EntityId::null());
  if (auto table = m_count_table.lock()) {
    table->drop_handle(id, m_leak_handle);
  }
  m_count_table.reset();
}

AnyWeakEntity AnyEntity::downgrade() const { return AnyWeakEntity(m_entity_id, m_count_table, m_type_id); }

std::string AnyEntity::debug() const { return "AnyEntity { entity_id: " + m_entity_id.debug() + " }"; }

std::optional<AnyEntity> AnyWeakEntity::upgrade() const {
  if (m_entity_id.is_null()) return std::nullopt;
  auto table = m_count_table.lock();
  if (!table) return std::nullopt;
  if (!table->try_increment(m_entity_id)) return std::nullopt;
  return AnyEntity::adopt(m_entity_id, m_type_id, m_count_table);
}

}  // namespace loom::entity
