#pragma once
// The parts of a model row in the picker and the picker's empty state:
// the modality group (inputs, an arrow, outputs), the reasoning mark, an
// AI icon at a given size, and the half-transparent inbox shown when the
// search and the toggles leave no model.
//
//   row.child(model_modalities_row(model.input_modalities(), model.output_modalities()).into_element());
//   row.child(model_reasoning_badge(language && language->is_reasoning_supported));

#include <vector>

#include "ai-icons/ai_icon.h"
#include "loom/components/div.h"
#include "loom/style/style_modifiers.h"

namespace ai_ui::components::provider_model_select {

// The icon's svg at `size` pixels square, in the current text colour.
loom::element::AnyElement ai_icon_at(ai_icons::AiIcon icon, float size);

// An empty div when both lists are empty; else a row (gap 0.25 rem) of the
// input icons, the arrow and the output icons, the arrow there even when
// one list is empty.
loom::components::Div model_modalities_row(const std::vector<ai_icons::Modality>& input_modalities,
                                           const std::vector<ai_icons::Modality>& output_modalities);

// Nothing for a model without reasoning; else the "Reasoning" icon in a row
// 0.5 rem after what comes before it.
loom::element::AnyElement model_reasoning_badge(bool is_reasoning_supported);

// `div` made a centred column at half opacity, 8 rem high and at least 12
// rem wide, holding the tabler inbox icon at 2 rem, refined by `icon_style`.
loom::components::Div model_list_empty_placeholder(loom::components::Div div, const loom::style::StyleModifier& icon_style);

}  // namespace ai_ui::components::provider_model_select
