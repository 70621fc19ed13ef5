#pragma once
// Effects: the queued notifications of the effect cycle, delivered in queue
// order after the outermost update by `App::flush_effects`.

#include <optional>
#include <variant>

#include "loom/arena/arena.h"
#include "loom/entity/any_entity.h"
#include "loom/entity/entity_id.h"
#include "loom/util/type_id.h"
#include "xstd/unique_function.h"
#include "loom/window/window_id.h"

namespace loom::app {

class App;

struct EntityChanged {
  entity::EntityId emitter;
};

struct EventEmitted {
  TypeId event_type;
  entity::EntityId emitter;
  arena::AnyArenaBox event;
};

struct EntityAdded {
  TypeId entity_type;
  std::optional<window::AnyWindowHandle> window;
  entity::AnyEntity entity;
};

struct WindowsRefresh {};

struct GlobalChanged {
  TypeId global_type;
};

struct Deferred {
  xstd::UniqueFunction<void(App&)> callback;
};

using Effect = std::variant<EntityChanged, EventEmitted, EntityAdded, WindowsRefresh, GlobalChanged, Deferred>;

}  // namespace loom::app
