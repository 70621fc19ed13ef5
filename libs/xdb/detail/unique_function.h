#pragma once
// UniqueFunction<R(Args...)>: a move-only callable holder, for closures that
// own move-only state (connections, result senders) and are called once or
// kept by a queue. std::function needs copyable targets; this does not.
//
//   xdb::detail::UniqueFunction<void(int)> f = [p = std::make_unique<int>(1)](int n) { *p += n; };
//   f(2);

#include <memory>
#include <type_traits>
#include <utility>

namespace xdb::detail {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
 public:
  UniqueFunction() = default;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, UniqueFunction> && std::is_invocable_r_v<R, F&, Args...>)
  UniqueFunction(F&& f)  // NOLINT: implicit like std::function
      : m_callable(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(f))) {}

  UniqueFunction(UniqueFunction&&) noexcept = default;
  UniqueFunction& operator=(UniqueFunction&&) noexcept = default;
  UniqueFunction(const UniqueFunction&) = delete;
  UniqueFunction& operator=(const UniqueFunction&) = delete;

  explicit operator bool() const { return m_callable != nullptr; }
  R operator()(Args... args) { return m_callable->call(std::forward<Args>(args)...); }

 private:
  struct Callable {
    virtual ~Callable() = default;
    virtual R call(Args... args) = 0;
  };
  template <class F>
  struct Holder final : Callable {
    explicit Holder(F&& f) : fn(std::move(f)) {}
    explicit Holder(const F& f) : fn(f) {}
    R call(Args... args) override { return fn(std::forward<Args>(args)...); }
    F fn;
  };

  std::unique_ptr<Callable> m_callable;
};

}  // namespace xdb::detail
