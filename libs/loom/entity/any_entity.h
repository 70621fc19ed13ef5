#pragma once
// Counted entity handles. An AnyEntity holds one unit of its entity's count
// for as long as it exists; the entity is released (in the effect cycle)
// once its last handle is gone. Entity<T> is the typed form and
// WeakEntity<T> / AnyWeakEntity hold no count. Handles may be cloned and
// dropped on any thread; the state itself is touched on the main thread only.
//
//   Entity<Counter> counter = app.new_entity<Counter>([](Context<Counter>&) { return Counter {}; });
//   counter.update(app, [](Counter& c, Context<Counter>& cx) { ++c.value; cx.notify(); });

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "loom/entity/entity_id.h"
#include "loom/util/type_id.h"

namespace loom::app {
class App;
template <class T>
class Context;
}  // namespace loom::app

namespace loom::entity {

class EntityCountTable;
class AnyWeakEntity;

class AnyEntity {
 public:
  AnyEntity() = default;
  // The first handle of a freshly reserved id.
  AnyEntity(EntityId id, TypeId type, std::weak_ptr<EntityCountTable> table, std::string_view type_name);
  AnyEntity(const AnyEntity& other);
  AnyEntity(AnyEntity&& other) noexcept
      : m_entity_id(std::exchange(other.m_entity_id, EntityId::null())),
        m_count_table(std::exchange(other.m_count_table, nullptr)),
        m_type_id(other.m_type_id),
        m_leak_handle(other.m_leak_handle) {}
  AnyEntity& operator=(const AnyEntity& other);
  AnyEntity& operator=(AnyEntity&& other) noexcept;
  // A moved-from or empty handle has nothing to give back.
  ~AnyEntity() {
    if (!m_entity_id.is_null()) release();
  }

  EntityId entity_id() const { return m_entity_id; }
  TypeId entity_type() const { return m_type_id; }
  bool empty() const { return m_entity_id.is_null(); }
  AnyWeakEntity downgrade() const;
  // "AnyEntity { entity_id: EntityId(1v1) }"
  std::string debug() const;

  friend bool operator==(const AnyEntity& a, const AnyEntity& b) { return a.m_entity_id == b.m_entity_id; }

 protected:
  friend class AnyWeakEntity;
  // A handle whose count was already taken and registered (a weak upgrade).
  AnyEntity(EntityId id, TypeId type, EntityCountTable* table, std::uint64_t leak_handle)
      : m_entity_id(id), m_count_table(table), m_type_id(type), m_leak_handle(leak_handle) {}
  void release();

  EntityId m_entity_id {};
  // NOTE: a plain pointer: the table stays alive while a registered handle
  // exists (see EntityCountTable), so a clone or drop is one lock hold.
  EntityCountTable* m_count_table { nullptr };
  TypeId m_type_id {};
  std::uint64_t m_leak_handle { 0 };
};

class AnyWeakEntity {
 public:
  AnyWeakEntity() = default;
  AnyWeakEntity(EntityId id, std::weak_ptr<EntityCountTable> table, TypeId type)
      : m_entity_id(id), m_count_table(std::move(table)), m_type_id(type) {}

  EntityId entity_id() const { return m_entity_id; }
  TypeId entity_type() const { return m_type_id; }
  // A handle while the entity is alive; never revives a released one.
  std::optional<AnyEntity> upgrade() const;
  friend bool operator==(const AnyWeakEntity& a, const AnyWeakEntity& b) { return a.m_entity_id == b.m_entity_id; }

 private:
  EntityId m_entity_id {};
  std::weak_ptr<EntityCountTable> m_count_table;
  TypeId m_type_id {};
};

template <class T>
class WeakEntity;

template <class T>
class Entity : public AnyEntity {
 public:
  Entity() = default;
  // Trusts that `any` holds a T.
  static Entity from_any(AnyEntity any) {
    Entity typed;
    static_cast<AnyEntity&>(typed) = std::move(any);
    return typed;
  }

  WeakEntity<T> downgrade() const;

  // Defined with the application context ("loom/app/app.h").
  template <class F>
  auto update(app::App& app, F&& f) const;
  const T& read(app::App& app) const;
};

template <class T>
class WeakEntity {
 public:
  WeakEntity() = default;
  explicit WeakEntity(AnyWeakEntity any) : m_any(std::move(any)) {}
  EntityId entity_id() const { return m_any.entity_id(); }
  std::optional<Entity<T>> upgrade() const {
    auto any = m_any.upgrade();
    if (!any) return std::nullopt;
    return Entity<T>::from_any(std::move(*any));
  }
  const AnyWeakEntity& any() const { return m_any; }
  friend bool operator==(const WeakEntity& a, const WeakEntity& b) { return a.m_any == b.m_any; }

  // Defined with the application context: fail with "entity released".
  template <class F>
  auto update(app::App& app, F&& f) const;
  // The entity again, or "entity released" when it is gone: what a task
  // takes back that held the entity weakly while it waited (a waiting task
  // holds no strong handle, so that the application may quit meanwhile).
  auto upgrade_or_released() const;

 private:
  AnyWeakEntity m_any;
};

template <class T>
WeakEntity<T> Entity<T>::downgrade() const {
  return WeakEntity<T>(AnyEntity::downgrade());
}

}  // namespace loom::entity
