#pragma once
// The program's icon, the SVG file the icon theme's pictures are rendered
// from too, compiled into the program so that its windows carry it however
// the program was started.
//
//   auto icon = TRY(rt::program_icon(128));   // 128 x 128, straight alpha

#include <cstdint>
#include <span>

#include "loom/svg/svg_renderer.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::rt {

// The SVG document's bytes.
std::span<const std::uint8_t> program_icon_svg();

// The icon `size` pixels wide and high, as R, G, B, A rows with straight
// (not premultiplied) alpha, as window managers take it.
xstd::Result<loom::svg::Pixmap> program_icon(std::int32_t size);

}  // namespace quorvel_ai_chat::app::rt
