#pragma once
// The "Radicle" select trigger: a Radicle button with only its resting and
// focus looks (hovering or pressing changes nothing), its children in a
// growing label that neither wraps nor overflows.

#include "headless/components/button/button.h"
#include "theme/theme.h"

namespace radicle::components::select {

headless::components::button::Button radicle_select_trigger(headless::components::button::Button trigger,
                                                            const theme::Theme& theme);

}  // namespace radicle::components::select
