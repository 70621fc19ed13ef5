#pragma once
// FunctionRef<R(A...)>: a non-owning reference to a callable, for callbacks
// that are only called while the call that received them runs. The callable
// must outlive the reference; a temporary lambda passed as an argument does.

#include <type_traits>
#include <utility>

namespace xstd {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  FunctionRef() = default;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f)  // NOLINT: implicit by design
      : m_object(const_cast<void*>(static_cast<const void*>(&f))),
        m_call([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        }) {}

  explicit operator bool() const { return m_call != nullptr; }
  R operator()(Args... args) const { return m_call(m_object, std::forward<Args>(args)...); }

 private:
  void* m_object { nullptr };
  R (*m_call)(void*, Args...) { nullptr };
};

}  // namespace xstd
