#pragma once
// Extensions: values attached to a request by type, at most one per type.
// Cloneable, so every value type must be copyable.
//
//   request.extensions.insert(RedirectPolicy::never());
//   if (auto* policy = request.extensions.get<RedirectPolicy>()) ...

#include <any>
#include <typeindex>
#include <unordered_map>

namespace http_client {

class Extensions {
 public:
  // Replaces an earlier value of the same type.
  template <class T>
  void insert(T value) {
    m_values.insert_or_assign(std::type_index(typeid(T)), std::any(std::move(value)));
  }
  template <class T>
  const T* get() const {
    auto it = m_values.find(std::type_index(typeid(T)));
    return it == m_values.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  template <class T>
  void remove() {
    m_values.erase(std::type_index(typeid(T)));
  }
  std::size_t size() const { return m_values.size(); }

 private:
  std::unordered_map<std::type_index, std::any> m_values;
};

}  // namespace http_client
