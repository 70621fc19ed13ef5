#pragma once
// Application menus as plain records, and the owned form the platform
// keeps (PlatformMenu), converted from them.
//
//   Menu("File").with_items(items_of(MenuItem::action("Close Window", std::make_unique<CloseWindow>())));

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "loom/action/action.h"
#include "xstd/shared_string.h"

namespace loom::menu {

struct Menu;

struct ActionFlags {
  std::uint16_t wide { 0 };
  std::uint8_t narrow { 6 };
  friend bool operator==(const ActionFlags&, const ActionFlags&) = default;
};

struct MenuItem {
  struct Separator {};
  struct Submenu {
    std::unique_ptr<Menu> menu;
  };
  struct SystemMenu {
    xstd::SharedString name;
  };
  struct Action {
    xstd::SharedString name;
    std::unique_ptr<action::Action> action;
    ActionFlags flags;
  };
  std::variant<Separator, Submenu, SystemMenu, Action> kind;

  static MenuItem separator() { return {Separator {}}; }
  static MenuItem submenu(Menu menu);
  static MenuItem system_menu(xstd::SharedString name) { return {SystemMenu {std::move(name)}}; }
  static MenuItem action(xstd::SharedString name, std::unique_ptr<action::Action> action) {
    return {Action {std::move(name), std::move(action), {}}};
  }
};

struct Menu {
  xstd::SharedString name;
  std::vector<MenuItem> items;
  bool flag { false };

  explicit Menu(xstd::SharedString title) : name(std::move(title)) {}
  // Appends the items after those the menu already has.
  Menu with_items(std::vector<MenuItem> more) &&;
};

// Builds a vector of move-only items.
template <class... Items>
std::vector<MenuItem> items_of(Items&&... items) {
  std::vector<MenuItem> out;
  (out.push_back(std::forward<Items>(items)), ...);
  return out;
}

struct PlatformMenu;

struct PlatformMenuItem {
  struct Separator {};
  struct Submenu {
    std::unique_ptr<PlatformMenu> menu;
  };
  struct SystemMenu {
    xstd::SharedString name;
  };
  struct Action {
    std::string name;  // an owned copy of the label
    std::unique_ptr<action::Action> action;
    ActionFlags flags;
  };
  std::variant<Separator, Submenu, SystemMenu, Action> kind;
};

struct PlatformMenu {
  xstd::SharedString name;  // always the counted form
  std::vector<PlatformMenuItem> items;
  bool flag { false };

  PlatformMenu() = default;
  PlatformMenu(PlatformMenu&&) noexcept = default;
  PlatformMenu& operator=(PlatformMenu&&) noexcept = default;
  // A deep copy: names shared, labels copied, actions boxed_clone'd.
  PlatformMenu(const PlatformMenu& other);
  PlatformMenu& operator=(const PlatformMenu& other);
};

// Consumes the menu.
PlatformMenu into_platform_menu(Menu menu);

}  // namespace loom::menu
