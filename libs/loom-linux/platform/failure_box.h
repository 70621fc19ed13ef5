#pragma once
// The box of a program that cannot start: an error message box with no
// owner window (SDL's, which needs neither the video subsystem nor a window
// of the program's), shown until the user closes it. The text goes to
// standard error too, for a start from a terminal and for a session with no
// display to show the box on.
//
//   return rt::main_entry(&make_platform, &loom_linux::platform::show_failure_box);

#include <string_view>

namespace loom_linux::platform {

void show_failure_box(std::string_view caption, std::string_view message);

}  // namespace loom_linux::platform
