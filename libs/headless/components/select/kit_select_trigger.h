#pragma once
// What the styled kits' select triggers share: a kit button with only its
// resting and focus looks (hovering or pressing changes nothing), its
// children moved into a growing label on one line, cut with "…", followed
// by the trigger icon of the SelectElements global when it has one.

#include "headless/components/button/button.h"
#include "headless/components/button/kit_button.h"
#include "headless/components/select/select_elements.h"
#include "theme/theme.h"

namespace headless::components::select {

// The kit's base and focus fills on the trigger, then the label and icon.
// The trigger's element base must be present ("default option value must
// be present").
void kit_select_trigger(button::Button& trigger, const button::ButtonFills& fills, const theme::Theme& theme,
                        const SelectElements& elements);

}  // namespace headless::components::select
