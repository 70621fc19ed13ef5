/*
 * Dresses a select trigger by giving the kit's shared trigger recipe the Radicle button fills,
 * which keeps its look in step with Radicle buttons.
 */
#include "radicle/components/select/select_trigger.h"

#include "headless/components/select/kit_select_trigger.h"
#include "radicle/components/button/button.h"

namespace radicle::components::select {

void radicle_select_trigger(headless::components::button::Button& b, const theme::Theme& t,
                            const headless::components::select::SelectElements& elements) {
  headless::components::select::kit_select_trigger(b, button::radicle_button_fills(), t, elements);
}

}  // namespace radicle::components::select
