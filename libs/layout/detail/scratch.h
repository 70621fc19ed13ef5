#pragma once
// Internal: working buffers of the layout modes, kept by the tree and
// reused from one computation to the next, so that laying out a node does
// not allocate. Computations nest (a container measures its children), so
// each mode has a stack of buffers, one per level in progress.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace layout::detail {

enum class ScratchKind : uint8_t { Flex, Count };

struct Scratch {
  virtual ~Scratch() = default;
};

class ScratchPool {
 public:
  // The buffer of the next level for `kind`; `T` must be the one type that
  // kind always uses.
  template <class T>
  T& take(ScratchKind kind) {
    Stack& s = m_stacks[static_cast<size_t>(kind)];
    if (s.depth == s.buffers.size()) s.buffers.push_back(std::make_unique<T>());
    return static_cast<T&>(*s.buffers[s.depth++]);
  }
  void give_back(ScratchKind kind) { --m_stacks[static_cast<size_t>(kind)].depth; }

 private:
  struct Stack {
    std::vector<std::unique_ptr<Scratch>> buffers {};
    size_t depth { 0 };
  };
  std::array<Stack, static_cast<size_t>(ScratchKind::Count)> m_stacks {};
};

// Holds one level's buffer for a scope.
template <class T>
class ScratchLease {
 public:
  ScratchLease(ScratchPool& pool, ScratchKind kind) : m_pool(pool), m_kind(kind), m_buffer(pool.take<T>(kind)) {}
  ~ScratchLease() { m_pool.give_back(m_kind); }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  T& get() { return m_buffer; }

 private:
  ScratchPool& m_pool;
  ScratchKind m_kind;
  T& m_buffer;
};

}  // namespace layout::detail
