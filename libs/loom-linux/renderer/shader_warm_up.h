#pragma once
// Compiles the shaders of a window's first frame ahead of the window, on
// surfaceless contexts of their own: the calling thread and one more. The
// driver keeps what it compiles in its on-disk shader cache, which the
// window's context reads: on a software driver a start without that cache
// spends most of a second compiling, one program after another, and this
// lets two more cores take two thirds of it. Each thread draws its share
// from the other end of the order a first frame draws in, so that they
// meet the window's own compiles rather than repeat them side by side.
// Nothing it draws is kept; without a surfaceless context it does nothing.
// Returns when both are done.

namespace loom_linux::renderer {

void warm_first_frame_shaders();

}  // namespace loom_linux::renderer
