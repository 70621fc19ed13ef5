/*
 * Turns a menu tree into the owned tree the platform keeps, and copies that owned tree deeply.
 * Conversion takes items in order and recurses into submenus, moving actions out of the consumed
 * source, so cloning is left to the copy of a PlatformMenu. Both walks choose a branch by the
 * variant's type, with the final else standing for Action.
 */
#include "loom/menu/menu.h"

namespace loom::menu {

namespace {
// A name in another form is copied through a std::string, so the result does not lean on the
// characters the source name viewed.
xstd::SharedString counted(xstd::SharedString name) {
  if (name.form() == xstd::SharedString::Form::Shared) return name;  // taken over, count unchanged
  return xstd::SharedString(std::string(name.view()));
}
}  // namespace

MenuItem MenuItem::submenu(Menu menu) { return {Submenu {std::make_unique<Menu>(std::move(menu))}}; }

// Works on an expiring menu and moves it into the result, leaving the original moved-from. Items
// are moved one by one because their unique_ptr members forbid copying.
Menu Menu::with_items(std::vector<MenuItem> more) && {
  for (auto& item : more) items.push_back(std::move(item));
  return std::move(*this);
}

PlatformMenu into_platform_menu(Menu menu) {
  PlatformMenu out;
  out.name = counted(std::move(menu.name));
  out.items.reserve(menu.items.size());
  for (auto& item : menu.items) {
    std::visit(
        [&](auto& kind) {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, MenuItem::Separator>) {
            out.items.push_back({PlatformMenuItem::Separator {}});
          } else if constexpr (std::is_same_v<K, MenuItem::Submenu>) {
            // Dereferences the pointer unchecked, so a Submenu item must own a menu.
            out.items.push_back(
                {PlatformMenuItem::Submenu {std::make_unique<PlatformMenu>(into_platform_menu(std::move(*kind.menu)))}});
          } else if constexpr (std::is_same_v<K, MenuItem::SystemMenu>) {
            out.items.push_back({PlatformMenuItem::SystemMenu {counted(std::move(kind.name))}});
          } else {
            out.items.push_back(
                {PlatformMenuItem::Action {std::string(kind.name.view()), std::move(kind.action), kind.flags}});
          }
        },
        item.kind);
  }
  out.flag = menu.flag;
  return out;
}

// Nested menus are copied by this same constructor, one recursion per level; submenu and action
// pointers must not be null.
PlatformMenu::PlatformMenu(const PlatformMenu& other) : name(other.name), flag(other.flag) {
  items.reserve(other.items.size());
  for (const auto& item : other.items) {
    std::visit(
        [&](const auto& kind) {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, PlatformMenuItem::Separator>) {
            items.push_back({PlatformMenuItem::Separator {}});
          } else if constexpr (std::is_same_v<K, PlatformMenuItem::Submenu>) {
            items.push_back({PlatformMenuItem::Submenu {std::make_unique<PlatformMenu>(*kind.menu)}});
          } else if constexpr (std::is_same_v<K, PlatformMenuItem::SystemMenu>) {
            items.push_back({PlatformMenuItem::SystemMenu {kind.name}});
          } else {
            items.push_back({PlatformMenuItem::Action {kind.name, kind.action->boxed_clone(), kind.flags}});
          }
        },
        item.kind);
  }
}

PlatformMenu& PlatformMenu::operator=(const PlatformMenu& other) {
  // The copy is complete before the noexcept move assignment, so an exception while copying leaves
  // the target as it was.
  if (this != &other) *this = PlatformMenu(other);
  return *this;
}

}  // namespace loom::menu
