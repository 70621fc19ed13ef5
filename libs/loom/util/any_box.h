/*
 * Owns one heap value of a type known only at run time. make pairs the pointer with a static table
 * for that type, through which reset and the destructor delete the value and is and get check its
 * type. Moves pass on the pointer, so a value has one owner.
 */
#pragma once
// AnyBox: an owned, type-erased value with its type's id, name and drop.
// Entity states and globals live in these.

#include <string_view>
#include <type_traits>
#include <utility>

#include "loom/util/type_id.h"

namespace loom {

class AnyBox {
 public:
  AnyBox() = default;
  template <class T, class... Args>
  static AnyBox make(Args&&... args) {
    AnyBox box;
    box.m_ptr = new T(std::forward<Args>(args)...);
    box.m_ops = &ops_for<T>;
    return box;
  }
  // Only the pointer is cleared in other: its type() and type_name() still answer as before, so
  // test for emptiness with the bool conversion.
  AnyBox(AnyBox&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)), m_ops(other.m_ops) {}
  AnyBox& operator=(AnyBox&& other) noexcept {
    if (this != &other) {
      reset();
      m_ptr = std::exchange(other.m_ptr, nullptr);
      m_ops = other.m_ops;
    }
    return *this;
  }
  AnyBox(const AnyBox&) = delete;
  AnyBox& operator=(const AnyBox&) = delete;
  ~AnyBox() { reset(); }

  explicit operator bool() const { return m_ptr != nullptr; }
  TypeId type() const { return m_ops ? m_ops->type : TypeId {}; }
  std::string_view type_name() const { return m_ops ? m_ops->name : std::string_view(); }
  template <class T>
  bool is() const {
    // Tests m_ptr first, since a default box has no m_ops to read.
    return m_ptr && m_ops->type == type_id<T>();
  }
  // Null when empty or of another type.
  template <class T>
  T* get() const {
    return is<T>() ? static_cast<T*>(m_ptr) : nullptr;
  }
  void* raw() const { return m_ptr; }
  void reset() {
    if (m_ptr) {
      m_ops->destroy(m_ptr);
      m_ptr = nullptr;
    }
  }

 private:
  struct Ops {
    void (*destroy)(void*);
    TypeId type;
    std::string_view name;
  };
  template <class T>
  static constexpr Ops ops_for = {[](void* p) { delete static_cast<T*>(p); }, type_id<T>(), ::loom::type_name<T>()};

  void* m_ptr { nullptr };
  const Ops* m_ops { nullptr };
};

}  // namespace loom
