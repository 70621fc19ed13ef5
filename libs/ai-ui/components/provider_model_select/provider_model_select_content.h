#pragma once
// ProviderModelSelectContent: what every model select of the chat window
// opens: a searchable list of the offered models with three kind toggles
// (text, image, video) beside the search field. Each opening builds a new
// content, so the query and the toggles start empty and off; each query
// change and each toggle rebuilds the whole list from the application's
// current model list (search, kind filter, the current model's row
// selected, the inbox row when nothing is left). Choosing an enabled row
// calls the caller's handler with the provider id and the model id (not
// its name); disabled rows show their description as a tooltip.
//
//   root.content_builder = make_content_builder<SearchSelectContent>([=](Window& w, App& app) {
//     return std::optional(ProviderModelSelectContent {provider_id, model_id, models, on_select}.build(w, app));
//   });

#include <functional>
#include <optional>
#include <string_view>

#include "ai/provider/provider_model.h"
#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "quorvel-ui/components/search_select/search_select_content.h"
#include "xstd/shared_string.h"

namespace ai_ui::components::provider_model_select {

inline constexpr std::string_view kContentTarget =
    "ai_ui::components::provider_model_select::provider_model_select_content::provider_model_select_content";
// The search field's placeholder (the last character is U+2026).
inline constexpr std::string_view kSearchModelsPlaceholder = "Search models…";

using ProviderModelSelectHandler = std::function<void(const xstd::SharedString& provider_id, const xstd::SharedString& model_id,
                                                      loom::window::Window&, loom::app::App&)>;

// The filter of one open content: the last query and the three toggles.
struct ProviderModelFilter {
  std::optional<xstd::SharedString> search_text;
  bool is_text_active { false };
  bool is_image_active { false };
  bool is_video_active { false };
};

struct ProviderModelSelectContent {
  // The thing being edited: its model at the moment of opening.
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  loom::app::Entity<loom::app::EntityList<ai::provider::ProviderModel>> provider_models;
  ProviderModelSelectHandler on_select;

  // The search select, its query handler and its toggles; the list is
  // filled by the first query, made as it opens.
  loom::app::Entity<quorvel_ui::components::search_select::SearchSelectContent> build(loom::window::Window& window,
                                                                                    loom::app::App& app) &&;
};

}  // namespace ai_ui::components::provider_model_select
