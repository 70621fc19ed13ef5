#pragma once
// The application-wide actions. Each is a unit value; two actions are equal
// when they are of the same type. They are handled globally (xapp/xaction.h),
// so a menu item or key binding anywhere can dispatch them.

#include <string_view>

namespace xapp {

struct Quit {
  static constexpr std::string_view kName = "action::Quit";
  friend constexpr bool operator==(Quit, Quit) { return true; }
};

struct About {
  static constexpr std::string_view kName = "action::About";
  friend constexpr bool operator==(About, About) { return true; }
};

struct CloseWindow {
  static constexpr std::string_view kName = "action::CloseWindow";
  friend constexpr bool operator==(CloseWindow, CloseWindow) { return true; }
};

}  // namespace xapp
