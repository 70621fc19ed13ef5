#pragma once
// LastWrites: the writes the quit lets land before the main database
// closes (a stopped reply's last save). A writer takes a hold while such a
// write may still come, with what makes it come at once, and lets the hold
// go once the write is done or will not come. The quit asks every holder
// to write now, then waits until no hold is left, within a bound.
//
//   LastWrites::Hold hold = writes.hold([weak_state] { save_what_was_shown(weak_state); });
//   ...                                   // the write ended: hold.release()
//   writes.write_now();                   // at quit, then wait for writes.held() == 0
//
// Copies share the holds. Safe on any thread; `write_now` calls the
// holders outside its lock, so a holder may let go from inside.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "xstd/unique_function.h"

namespace quorvel_ai_chat::db {

class LastWrites {
 public:
  struct Registry;

  class Hold {
   public:
    // Holds nothing.
    Hold() = default;
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { release(); }
    void release();

   private:
    friend class LastWrites;
    Hold(std::shared_ptr<Registry> registry, std::uint64_t id) : m_registry(std::move(registry)), m_id(id) {}
    std::shared_ptr<Registry> m_registry;
    std::uint64_t m_id { 0 };
  };

  LastWrites();

  // `write_now` is called at most once, by write_now(), unless the hold
  // went first.
  Hold hold(xstd::UniqueFunction<void()> write_now = {}) const;
  std::size_t held() const;
  // Asks every holder to write now.
  void write_now() const;

 private:
  std::shared_ptr<Registry> m_registry;
};

}  // namespace quorvel_ai_chat::db
