#pragma once
// GlobalElementIdInterner: hands out one shared global id per path, so
// that an element drawn frame after frame under the same path gets the id
// it had before (no allocation), and state lookups under it match by
// pointer. Two generations: what this frame asked for, and what the last
// one did; older paths are forgotten.
//
//   auto gid = interner.intern(element_id_stack);
//   ...
//   interner.next_generation();  // once a frame

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "loom/element/element_id.h"

namespace loom::element {

class GlobalElementIdInterner {
 public:
  GlobalElementId intern(std::span<const ElementId> path);
  void next_generation();

 private:
  // Open addressing by the path's hash; at most half full.
  class Table {
   public:
    const GlobalElementId* find(std::uint64_t hash, std::span<const ElementId> path) const;
    void insert(const GlobalElementId& id);
    void clear();
    std::size_t size() const { return m_size; }

   private:
    void grow();
    std::vector<std::optional<GlobalElementId>> m_slots;
    std::size_t m_size { 0 };
  };
  Table m_now;
  Table m_before;
};

}  // namespace loom::element
