#pragma once
// What the styled select triggers share beside their looks: the trigger's
// children moved into a growing label on one line, cut with "…", followed
// by the trigger icon of the SelectElements global when it has one.

#include "headless/components/button/button.h"
#include "headless/components/select/select_elements.h"

namespace headless::components::select {

void select_trigger_label(button::Button& trigger, const SelectElements& elements);

}  // namespace headless::components::select
