#pragma once
// GlobalElementIdInterner: hands out one shared global id per path, so
// that an element drawn frame after frame under the same path gets the id
// it had before (no allocation), and state lookups under it match by
// pointer. A path is kept while this frame or the last one asked for it;
// older paths are forgotten.
//
// A path is interned as its parent's interned id and one more id, so asking
// costs one id's hash and comparison however deep the element sits.
//
//   auto gid = interner.intern_child(&parent_gid, ElementId::name("row"));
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
  // `parent` is an id this interner handed out in this generation, or
  // none for a path of one id.
  GlobalElementId intern_child(const GlobalElementId* parent, ElementId child);
  // Interns each prefix of `path` in turn.
  GlobalElementId intern(std::span<const ElementId> path);
  void next_generation();

 private:
  // NOTE: one table whose entries carry (in the shared path) the generation
  // that last asked for them, instead of one table per generation: a path
  // asked frame after frame is found once and not copied from table to
  // table, and a frame that asked for every kept path (the usual case)
  // forgets nothing, so the table is not swept.
  struct Slot {
    std::optional<GlobalElementId> id;
  };
  // Open addressing by the path's hash; at most half full.
  void insert(Slot slot);
  void rebuild(std::size_t slot_count);
  // Stamps the id asked for in this generation, notes it in the order of
  // asking, and hands it out.
  GlobalElementId answer(const GlobalElementId& id);

  std::vector<Slot> m_slots;
  std::vector<Slot> m_scratch;
  std::size_t m_size { 0 };
  std::uint64_t m_generation { 1 };
  // Kept paths asked for in this generation.
  std::size_t m_asked_now { 0 };
  // The ids handed out in this generation and in the last, in the order
  // asked: a frame mostly asks for the paths of the last one in the same
  // order, so the next one expected is tried before the table (no hash, no
  // probe). `m_next` is the place in `m_previous` of the one expected.
  std::vector<GlobalElementId> m_asked;
  std::vector<GlobalElementId> m_previous;
  std::size_t m_next { 0 };
};

}  // namespace loom::element
