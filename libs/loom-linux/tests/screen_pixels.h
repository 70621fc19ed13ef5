#pragma once
// What the X server shows of a screen rectangle (its own connection), as
// RGBA rows, top first; empty when there is no display. Apart, so that
// Xlib's macros stay out of the tests.

#include <cstdint>
#include <vector>

namespace loom_linux::testing_gl {

std::vector<std::uint8_t> screen_rgba(int x, int y, int width, int height);

}  // namespace loom_linux::testing_gl
