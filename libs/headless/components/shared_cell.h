#pragma once
// SharedCell<T>: a single-threaded, reference-counted cell that several
// owners borrow for writing one at a time; a second borrow while one is
// held stops the program with "already borrowed".
//
//   auto cell = SharedCell<Anchor>::make();
//   { auto a = cell->borrow_mut(); a->type = ...; }

#include <memory>
#include <utility>

#include "xstd/panic.h"

namespace headless::components {

template <class T>
class SharedCell {
 public:
  class Borrow {
   public:
    explicit Borrow(SharedCell& cell) : m_cell(&cell) {
      if (cell.m_borrowed) xstd::panic("already borrowed");
      cell.m_borrowed = true;
    }
    Borrow(Borrow&& other) noexcept : m_cell(std::exchange(other.m_cell, nullptr)) {}
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    Borrow& operator=(Borrow&&) = delete;
    ~Borrow() {
      if (m_cell) m_cell->m_borrowed = false;
    }
    T& operator*() const { return m_cell->m_value; }
    T* operator->() const { return &m_cell->m_value; }

   private:
    SharedCell* m_cell;
  };

  explicit SharedCell(T value) : m_value(std::move(value)) {}
  template <class... Args>
  static std::shared_ptr<SharedCell> make(Args&&... args) {
    return std::make_shared<SharedCell>(T(std::forward<Args>(args)...));
  }

  Borrow borrow_mut() { return Borrow(*this); }
  bool borrowed() const { return m_borrowed; }
  // A copy of the value (a borrow for the time of the copy).
  T get() {
    Borrow b(*this);
    return *b;
  }

 private:
  T m_value;
  bool m_borrowed { false };
};

template <class T>
using SharedCellRc = std::shared_ptr<SharedCell<T>>;

}  // namespace headless::components
