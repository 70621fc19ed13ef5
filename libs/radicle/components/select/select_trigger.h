#pragma once
// The "Radicle" select trigger: a Radicle button with only its resting and
// focus looks (hovering or pressing changes nothing), its children in a
// growing single-line label cut with "…", then the trigger icon of the
// SelectElements global when it has one.

#include "headless/components/button/button.h"
#include "headless/components/select/select_elements.h"
#include "theme/theme.h"

namespace radicle::components::select {

void radicle_select_trigger(headless::components::button::Button& trigger, const theme::Theme& theme,
                            const headless::components::select::SelectElements& elements);

}  // namespace radicle::components::select
