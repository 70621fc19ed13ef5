#pragma once
// The form the new-prompt and edit drawers share: "Prompt" over a "Name"
// field and a five-row "Content" area, each copying its whole text into
// its cell on every change, then Cancel and the drawer's submit button,
// which closes the drawer at once and hands the cells to `submit`.

#include <functional>
#include <memory>

#include "loom/app/app.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xcomponents {

// One field's text, shared by the field and the submit button.
using FieldCell = std::shared_ptr<xstd::SharedString>;

using Submit = std::function<void(const xstd::SharedString& name, const xstd::SharedString& content, loom::app::App& app)>;

// A drawer content holding the form; `submit_label` names the button
// ("Create" or "Save"), whose frame bounds read "prompt_submit".
loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> prompt_form_drawer(FieldCell name, FieldCell content,
                                                                                      xstd::SharedString submit_label,
                                                                                      Submit submit, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xcomponents
