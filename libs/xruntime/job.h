#pragma once
// Job: a move-only callable run once, for work queued on the runtime's
// pools (it may own move-only state, which std::function cannot hold).

#include <memory>
#include <type_traits>
#include <utility>

namespace xruntime {

class Job {
 public:
  Job() = default;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Job> && std::is_invocable_v<std::remove_cvref_t<F>&>)
  Job(F&& f)  // NOLINT: implicit by design
      : m_impl(std::make_unique<Impl<std::remove_cvref_t<F>>>(std::forward<F>(f))) {}
  Job(Job&&) noexcept = default;
  Job& operator=(Job&&) noexcept = default;

  explicit operator bool() const { return m_impl != nullptr; }
  // Runs and empties the job.
  void operator()() {
    auto impl = std::move(m_impl);
    impl->call();
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void call() = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F f) : fn(std::move(f)) {}
    void call() override { fn(); }
    F fn;
  };
  std::unique_ptr<Base> m_impl;
};

}  // namespace xruntime
