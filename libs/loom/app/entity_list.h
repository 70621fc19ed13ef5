#pragma once
// Entity lists: an entity whose state is a list of entity handles (the
// providers, the offered models, the sidebar's previews). Views and
// observers hear of changes through ListChangeEvent<T>, emitted on the
// list entity: Cleared once when it is emptied, Inserted with the index of
// every element appended, Removed with the index an element was taken from.
//
//   auto list = app.new_entity<EntityList<Preview>>([](auto&) { return EntityList<Preview> {}; });
//   rebuild_entity_list(app, list, std::move(previews));   // Cleared, then Inserted 0, 1, ...
//   for (const Preview* p : read_entity_list(app, list)) ...

#include <cstddef>
#include <vector>

#include "loom/app/app.h"

namespace loom::app {

template <class T>
using EntityList = std::vector<Entity<T>>;

template <class T>
struct ListChangeEvent {
  enum class Kind { Cleared, Inserted, Removed };
  Kind kind { Kind::Cleared };
  std::size_t index { 0 };

  static ListChangeEvent cleared() { return {Kind::Cleared, 0}; }
  static ListChangeEvent inserted(std::size_t index) { return {Kind::Inserted, index}; }
  static ListChangeEvent removed(std::size_t index) { return {Kind::Removed, index}; }
  friend bool operator==(const ListChangeEvent&, const ListChangeEvent&) = default;
};

// Releases every handle of the list and empties it (Cleared), then makes an
// entity of each value and appends it (Inserted, with its index). The list
// is leased once for the clearing and once per element; it is not notified.
template <class T>
void rebuild_entity_list(App& app, const Entity<EntityList<T>>& list, std::vector<T> values) {
  list.update(app, [](EntityList<T>& items, Context<EntityList<T>>& cx) {
    items.clear();
    cx.emit(ListChangeEvent<T>::cleared());
  });
  for (T& value : values) {
    Entity<T> item = app.new_entity<T>([&](Context<T>&) { return std::move(value); });
    list.update(app, [&](EntityList<T>& items, Context<EntityList<T>>& cx) {
      items.push_back(std::move(item));
      cx.emit(ListChangeEvent<T>::inserted(items.size() - 1));
    });
  }
}

// References to the values of the list's entities, in list order; valid
// while the application is not changed. Reading an entity that is being
// updated stops the program with the entity store's message.
template <class T>
std::vector<const T*> read_entity_list(App& app, const Entity<EntityList<T>>& list) {
  const EntityList<T>& items = list.read(app);
  std::vector<const T*> out;
  out.reserve(items.size());
  for (const Entity<T>& item : items) out.push_back(&item.read(app));
  return out;
}

}  // namespace loom::app
