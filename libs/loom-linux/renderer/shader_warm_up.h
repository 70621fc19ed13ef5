#pragma once
// Compiles the shaders of a window's first frame ahead of the window, on a
// surfaceless context of its own, on the calling thread. The driver keeps
// what it compiles in its on-disk shader cache, which the window's context
// reads: on a software driver a start without that cache spends most of a
// second compiling, one program after another, and this lets a second core
// take half of it. The primitives are drawn in about the reverse of the
// order a first frame draws them, so that the two meet in the middle
// rather than compile the same program side by side. Nothing it draws is
// kept; without a surfaceless context it does nothing.

namespace loom_linux::renderer {

void warm_first_frame_shaders();

}  // namespace loom_linux::renderer
