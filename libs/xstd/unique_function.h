#pragma once
// UniqueFunction<R(Args...)>: a move-only callable holder, for closures that
// own move-only state (handles, tasks, unique_ptrs, result senders) and are
// called once or kept by a queue; std::function needs copyable targets.
// Small callables live inline; larger ones on the heap.
//
//   xstd::UniqueFunction<void(App&)> f = [task = std::move(task)](App&) mutable { ... };

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace xstd {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
 public:
  UniqueFunction() = default;
  UniqueFunction(std::nullptr_t) {}  // NOLINT: implicit by design
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, UniqueFunction> && std::is_invocable_r_v<R, F&, Args...>)
  UniqueFunction(F&& f) : m_storage {} {  // NOLINT: implicit by design
    using Fn = std::remove_cvref_t<F>;
    if constexpr (fits_inline<Fn>()) {
      ::new (static_cast<void*>(&m_storage)) Fn(std::forward<F>(f));
      m_ops = &inline_ops<Fn>;
    } else {
      *reinterpret_cast<Fn**>(&m_storage) = new Fn(std::forward<F>(f));
      m_ops = &heap_ops<Fn>;
    }
  }
  UniqueFunction(UniqueFunction&& other) noexcept { take(other); }
  UniqueFunction& operator=(UniqueFunction&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  UniqueFunction(const UniqueFunction&) = delete;
  UniqueFunction& operator=(const UniqueFunction&) = delete;
  ~UniqueFunction() { reset(); }

  R operator()(Args... args) { return m_ops->call(&m_storage, std::forward<Args>(args)...); }
  explicit operator bool() const { return m_ops != nullptr; }
  void reset() {
    if (m_ops) {
      m_ops->destroy(&m_storage);
      m_ops = nullptr;
    }
  }

 private:
  struct Storage {
    // NOTE: pointer alignment, not max_align_t: a holder is then 40 bytes
    // (48 in an optional, not 64), and lists of them are walked every frame.
    // A callable that needs more goes to the heap.
    alignas(void*) unsigned char bytes[4 * sizeof(void*)];
  };
  struct Ops {
    R (*call)(Storage*, Args&&...);
    // Absent when the storage moves as plain bytes: a heap pointer, or an
    // inline callable that is trivially copyable.
    void (*move)(Storage* from, Storage* to);
    void (*destroy)(Storage*);
  };

  template <class Fn>
  static constexpr bool fits_inline() {
    return sizeof(Fn) <= sizeof(Storage) && alignof(Fn) <= alignof(Storage) &&
           std::is_nothrow_move_constructible_v<Fn>;
  }

  template <class Fn>
  static constexpr Ops inline_ops = {
      [](Storage* s, Args&&... args) -> R {
        return (*std::launder(reinterpret_cast<Fn*>(s)))(std::forward<Args>(args)...);
      },
      std::is_trivially_copyable_v<Fn> ? nullptr
                                       : +[](Storage* from, Storage* to) {
                                           Fn* f = std::launder(reinterpret_cast<Fn*>(from));
                                           ::new (static_cast<void*>(to)) Fn(std::move(*f));
                                           f->~Fn();
                                         },
      [](Storage* s) { std::launder(reinterpret_cast<Fn*>(s))->~Fn(); },
  };
  template <class Fn>
  static constexpr Ops heap_ops = {
      [](Storage* s, Args&&... args) -> R { return (**reinterpret_cast<Fn**>(s))(std::forward<Args>(args)...); },
      nullptr,
      [](Storage* s) { delete *reinterpret_cast<Fn**>(s); },
  };

  void take(UniqueFunction& other) {
    if (other.m_ops) {
      if (other.m_ops->move) {
        other.m_ops->move(&other.m_storage, &m_storage);
      } else {
        std::memcpy(&m_storage, &other.m_storage, sizeof m_storage);
      }
      m_ops = std::exchange(other.m_ops, nullptr);
    }
  }

  // Cleared when a callable is stored (so that moving it as bytes reads no
  // unset byte), and read only while `m_ops` is set: a move does not clear.
  Storage m_storage;
  const Ops* m_ops { nullptr };
};

}  // namespace xstd
