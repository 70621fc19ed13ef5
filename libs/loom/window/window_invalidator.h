#pragma once
// WindowInvalidator: the per-window dirty state, shared (single-thread
// count) by the window, its frame callback and the application's registry
// of which entities each window's last frame read. Going from clean to
// dirty rings the window's frame request, so that the platform paces one
// frame for it; a clean window asks for none.

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "loom/entity/entity_id.h"
#include "xstd/unique_function.h"

namespace loom::window {

enum class FramePhase : std::uint8_t { Idle = 0, Prepaint = 1, Paint = 2, Focus = 3 };

class WindowInvalidator {
 public:
  WindowInvalidator() : m_cell(std::make_shared<Cell>()) {}

  bool is_dirty() const { return m_cell->dirty; }
  void set_dirty(bool dirty) {
    const bool became_dirty = dirty && !m_cell->dirty;
    m_cell->dirty = dirty;
    if (became_dirty && m_cell->on_dirty) m_cell->on_dirty();
  }
  // Runs on each change from clean to dirty; an empty one detaches (the
  // window is going, the registry may keep the cell a while).
  void on_dirty(xstd::UniqueFunction<void()> callback) { m_cell->on_dirty = std::move(callback); }
  FramePhase frame_phase() const { return m_cell->frame_phase; }
  void set_frame_phase(FramePhase phase) { m_cell->frame_phase = phase; }
  std::unordered_set<entity::EntityId>& notified_entities() { return m_cell->notified_entities; }
  std::unordered_set<entity::EntityId> take_notified_entities() { return std::exchange(m_cell->notified_entities, {}); }
  friend bool operator==(const WindowInvalidator& a, const WindowInvalidator& b) { return a.m_cell == b.m_cell; }

 private:
  struct Cell {
    std::unordered_set<entity::EntityId> notified_entities;
    xstd::UniqueFunction<void()> on_dirty;
    FramePhase frame_phase { FramePhase::Idle };
    bool dirty { true };
  };
  std::shared_ptr<Cell> m_cell;
};

}  // namespace loom::window
