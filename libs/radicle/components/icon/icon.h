#pragma once
// A radix icon as the kit draws it: the icon's svg element in a `side`
// square that does not shrink, in the inherited text colour or `color`,
// its bounds recorded under the icon's asset path.
//
//   parent.child(radicle_icon(radix_icons::RadixIcon::Check, 15));

#include <optional>

#include "color/color.h"
#include "loom/element/any_element.h"
#include "radix-icons/radix_icon.h"

namespace radicle::components::icon {

loom::element::AnyElement radicle_icon(radix_icons::RadixIcon icon, float side,
                                       std::optional<color::Hsla> color = std::nullopt);

}  // namespace radicle::components::icon
