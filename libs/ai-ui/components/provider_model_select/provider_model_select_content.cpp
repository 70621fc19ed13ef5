/*
 * Builds the searchable model list and keeps it in step with the query and the kind toggles. A
 * single Shared record, held by the callbacks, carries the filter state, the model list entity and
 * a weak handle to the content. The query handler and the toggles first write to the filter and
 * then call rebuild, which reads the filter and the current models and replaces the list's
 * entries. Rows carry the chosen ids back to the caller's handler, and the toggle buttons are
 * drawn from the same filter.
 */
#include "ai-ui/components/provider_model_select/provider_model_select_content.h"

#include <memory>

#include "ai-icons/ai_icon.h"
#include "ai-ui/components/provider_model_select/model_row.h"
#include "ai-ui/components/provider_model_select/provider_model_select_filter_models.h"
#include "headless/components/shared_cell.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/components/empty.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/select/select_content.h"
#include "theme/theme.h"
#include "xlog/xlog.h"

namespace ai_ui::components::provider_model_select {

using ai::provider::ProviderModel;
using loom::app::App;
using loom::window::Window;
using quorvel_ui::components::search_select::SearchSelectContent;
namespace hs = headless::components::select;

namespace {

using FilterCell = headless::components::SharedCellRc<ProviderModelFilter>;
using ContentCell = std::shared_ptr<std::optional<loom::app::WeakEntity<SearchSelectContent>>>;

// For log lines only: it keeps a query that was never set ("None") apart from an empty one, a
// difference that rebuild drops.
std::string optional_debug(const std::optional<xstd::SharedString>& text) {
  return text ? "Some(" + text->debug() + ")" : std::string("None");
}

// What the query handler, the toggles and the rows share.
struct Shared {
  FilterCell filter;
  // Weak, because the content's own callbacks hold Shared: a strong handle would close a cycle and
  // neither would be freed. The optional inside starts empty, since Shared is made before the
  // content exists.
  ContentCell content;
  loom::app::Entity<loom::app::EntityList<ProviderModel>> provider_models;
  // The model to show as selected; rebuild looks for it only when both ids are set.
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  ProviderModelSelectHandler on_select;
};

// One line: a name too long for the list, which stops at the window's
// edge, is cut with an ellipsis; the icon and the badges keep their own
// widths (the least a flex item takes).
loom::element::AnyElement row_content(const ProviderModel& m) {
  // Null for a model that is not a language model, which is why the badge tests the pointer before
  // reading the flag.
  const auto* language = m.model.language();
  auto name = loom::components::div()
                  .style([](loom::style::StyleRefinement& s) {
                    // A flex item is normally at least as wide as its content; a minimum of zero
                    // lets the name shrink so that the ellipsis can appear.
                    s.min_size.width = loom::geometry::Length(loom::geometry::px(0));
                    s.overflow.x = loom::style::Overflow::Hidden;
                    s.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
                  })
                  .child(loom::text::span(m.model.name()));
  return loom::components::div()
      .style([](loom::style::StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Row;
        s.align_items = loom::style::AlignItems::Center;
        s.gap.width = loom::geometry::FixedLength::rems(0.5f);
        s.gap.height = loom::geometry::FixedLength::rems(0.5f);
        s.text.white_space = loom::style::WhiteSpace::Nowrap;
        s.min_size.width = loom::geometry::Length(loom::geometry::px(0));
      })
      .child(ai_icon_at(ai_icons::provider_ai_icon(m.provider.icon()), 16.0f))
      .child(std::move(name).into_element())
      .child(model_modalities_row(m.model.input_modalities(), m.model.output_modalities()).into_element())
      .child(model_reasoning_badge(language && language->is_reasoning_supported))
      .into_element();
}

// Turns one kept model into a list item. What the item needs later is copied out of `m`, which
// refers into a vector that ends with rebuild.
hs::SelectItem model_row(const ProviderModel& m, std::size_t index, const std::shared_ptr<const Shared>& shared) {
  hs::SelectItem item;
  // The id is the position in the filtered list, not the model's identity: after a new query, row
  // 0 may stand for another model.
  item.element_id = loom::element::ElementId::integer(index);
  item.bounds_name = "model_row_" + std::to_string(index);
  item.disabled = !m.model.is_enabled();
  if (const auto& description = m.model.description()) {
    item.tooltip = headless::components::tooltip::text_tooltip_builder(*description);
  }
  // One shared copy serves the children builder, so copying the std::function copies a pointer and
  // not the whole model.
  auto content = std::make_shared<const ProviderModel>(m);
  item.children = std::make_shared<const std::function<loom::element::AnyElement(const hs::SelectItem&, Window&, App&)>>(
      [content](const hs::SelectItem&, Window&, App&) { return row_content(*content); });
  item.on_click = std::make_shared<const std::function<void(const loom::components::ClickEvent&, Window&, App&)>>(
      [shared, provider_id = m.provider_id(), model_id = m.model_id()](const loom::components::ClickEvent&, Window& w, App& app) {
        // The handler may be unset, and calling an empty std::function would throw.
        if (shared->on_select) shared->on_select(provider_id, model_id, w, app);
      });
  return item;
}

// Drawn as the only entry when no model is left. The signature is that of a custom select entry;
// only the app is used, to take the text colour from the theme in force when the row is drawn.
loom::element::AnyElement empty_row(const hs::SelectListStateRc&, Window&, App& app) {
  const color::Hsla text = theme::Theme::gray_scale(app.global<theme::Theme>().scales).step(11);
  auto icon_style = loom::style::modifier([text](loom::style::StyleRefinement r) {
    r.text.color = text;
    return r;
  });
  return model_list_empty_placeholder(loom::components::div(), icon_style)
      .style([](loom::style::StyleRefinement& s) {
        // Fills the width of the list, where the placeholder alone sets only a minimum width.
        s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
      })
      .into_element();
}

// Replaces all entries from the current filter and models. The order matters: search first, then
// kinds, and only then the search for the selected row, because its index must refer to the list
// as shown.
void rebuild(SearchSelectContent& content, const std::shared_ptr<const Shared>& shared, App& app) {
  const ProviderModelFilter filter = shared->filter->get();
  // An unset query and an empty one are searched for in the same way.
  const xstd::SharedString query = filter.search_text.value_or(xstd::SharedString());
  XLOG_DEBUG(kContentTarget, "search_text={}", query.view());
  // Read afresh each time, so models added or changed while the list is open appear at the next
  // query or toggle.
  const auto candidates = loom::app::read_entity_list(app, shared->provider_models);
  std::vector<ProviderModel> kept = provider_model_select_filter_models(query, candidates);
  const ModelKindFilter kinds {filter.is_text_active, filter.is_image_active, filter.is_video_active};
  std::erase_if(kept, [&](const ProviderModel& m) { return !model_kind_filter_matches(kinds, m); });
  XLOG_DEBUG(kContentTarget, "provider_models_count={}", kept.size());
  std::optional<std::size_t> selected;
  if (shared->provider_id && shared->model_id) {
    for (std::size_t i = 0; i < kept.size(); ++i) {
      // Both ids have to match, so an equal model id under another provider is not taken for the
      // current model. If the model at position 1 of three kept rows matches, `selected` is 1; if
      // the filter dropped it, nothing is selected.
      if (kept[i].provider_id() == *shared->provider_id && kept[i].model_id() == *shared->model_id) {
        selected = i;
        break;
      }
    }
  }
  content.placeholder = xstd::SharedString::from_static(kSearchModelsPlaceholder);
  {
    // The mutable borrow lasts for this block only and is given back before the select is
    // notified.
    auto list = content.list->borrow_mut();
    list->entries.clear();
    if (kept.empty()) {
      // The old indices refer to rows that are gone, and the inbox entry must be neither selected
      // nor focused.
      list->selected_index.reset();
      list->focused_index.reset();
      list->entries.push_back(hs::SelectEntry::of_custom(
          std::make_shared<const std::function<loom::element::AnyElement(const hs::SelectListStateRc&, Window&, App&)>>(
              &empty_row)));
    } else {
      list->selected_index = selected;
      // Focus starts on the current model as well; both are unset when it is not among the kept
      // rows. Each kept model adds exactly one entry, so the index fits the entries.
      list->focused_index = selected;
      list->entries.reserve(kept.size());
      for (std::size_t i = 0; i < kept.size(); ++i) list->entries.push_back(hs::SelectEntry::of_item(model_row(kept[i], i, shared)));
    }
  }
  app.notify(content.select.entity_id());
}

// Returns a reference into the filter, so the caller can flip the flag in place. Any icon other
// than Image and Video falls to the text flag; the toggles pass only Text, Image and Video.
bool& flag_of(ProviderModelFilter& f, ai_icons::AiIcon icon) {
  if (icon == ai_icons::AiIcon::Image) return f.is_image_active;
  if (icon == ai_icons::AiIcon::Video) return f.is_video_active;
  return f.is_text_active;
}

// Flips one kind flag and rebuilds the list. The flags are independent: turning Image on leaves
// Text as it was.
void toggle(ai_icons::AiIcon icon, const std::shared_ptr<const Shared>& shared, App& app) {
  // The borrow ends with this lambda, which returns a copy of the filter. It must be over before
  // rebuild reads the same cell.
  const ProviderModelFilter f = [&] {
    auto b = shared->filter->borrow_mut();
    bool& flag = flag_of(*b, icon);
    flag = !flag;
    return *b;
  }();
  XLOG_DEBUG(kContentTarget, "filter_text={}", f.is_text_active);
  XLOG_DEBUG(kContentTarget, "filter_image={}", f.is_image_active);
  XLOG_DEBUG(kContentTarget, "filter_video={}", f.is_video_active);
  XLOG_DEBUG(kContentTarget, "filter_search_text={}", optional_debug(f.search_text));
  // Two different cases end here: the handle was not filled in yet, or, just below, the content
  // has already been dropped. The flag stays flipped in both, but there is no list to rebuild.
  if (!*shared->content) return;
  auto content = shared->content->value().upgrade();
  if (!content) return;
  content->update(app, [&](SearchSelectContent& s, auto& cx) {
    rebuild(s, shared, app);
    // rebuild notifies the inner select; this also notifies the content itself.
    cx.notify();
  });
}

// Builds the toggle buttons from the filter as it stands, so a flag flipped by toggle shows when
// the section is next drawn.
loom::element::AnyElement right_section(const std::shared_ptr<const Shared>& shared, App&) {
  const ProviderModelFilter f = shared->filter->get();
  XLOG_DEBUG(kContentTarget, "right_section_is_text_active={}", f.is_text_active);
  XLOG_DEBUG(kContentTarget, "right_section_is_image_active={}", f.is_image_active);
  XLOG_DEBUG(kContentTarget, "right_section_is_video_active={}", f.is_video_active);
  // Without a content handle a toggle would have nothing to rebuild, so no buttons are offered.
  if (!*shared->content) return loom::components::empty();
  struct Toggle {
    ai_icons::AiIcon icon;
    const char* name;
    bool on;
  };
  // The names are string literals, as from_static below requires, and each serves as element id,
  // bounds name and tooltip. They must therefore differ from one another.
  const Toggle toggles[] = {{ai_icons::AiIcon::Text, "Text models", f.is_text_active},
                            {ai_icons::AiIcon::Image, "Image models", f.is_image_active},
                            {ai_icons::AiIcon::Video, "Video models", f.is_video_active}};
  auto row = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.align_items = loom::style::AlignItems::Center;
    s.gap.width = loom::geometry::FixedLength::rems(0.25f);
    s.gap.height = loom::geometry::FixedLength::rems(0.25f);
  });
  for (const Toggle& t : toggles) {
    auto b = quorvel_ui::components::button::Button::make();
    b.inner().element_id = loom::element::ElementId::name(xstd::SharedString::from_static(t.name));
    b.inner().bounds_name = t.name;
    b.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString::from_static(t.name));
    b.button.selected = t.on;
    // An active toggle is marked twice, by the selected flag and by the filled variant.
    b.button.variant = t.on ? headless::components::button::ButtonVariant::Soft : headless::components::button::ButtonVariant::Ghost;
    b.button.icon_only = true;
    // The icon is captured by value, since `t` refers to a local array that is gone by the time of
    // a click.
    b.inner().click_listeners.push_back([shared, icon = t.icon](const loom::components::ClickEvent&, Window&, App& app) {
      toggle(icon, shared, app);
    });
    row.children.push_back(std::move(b).child(ai_icon_at(t.icon, 16.0f)).into_element());
  }
  return std::move(row).into_element();
}

}  // namespace

// Callable on an expiring object only, because it moves the ids, the model list and the handler
// out of the members. Shared comes first, then the content, then the weak handle, and the
// callbacks last, so that the handle is in place before any of them can run.
loom::app::Entity<SearchSelectContent> ProviderModelSelectContent::build(Window&, App& app) && {
  auto shared = std::make_shared<Shared>(Shared {headless::components::SharedCell<ProviderModelFilter>::make(),
                                                 std::make_shared<std::optional<loom::app::WeakEntity<SearchSelectContent>>>(),
                                                 std::move(provider_models), std::move(provider_id), std::move(model_id),
                                                 std::move(on_select)});
  auto content = SearchSelectContent::new_entity(app);
  *shared->content = content.downgrade();
  // The callbacks get a const view of Shared. They can still change the filter, because it lies
  // behind a pointer.
  std::shared_ptr<const Shared> held = shared;
  content.update(app, [&](SearchSelectContent& s, auto&) {
    s.placeholder = xstd::SharedString::from_static(kSearchModelsPlaceholder);
    s.query = [held](const std::optional<xstd::SharedString>& query, SearchSelectContent& self, App& a) {
      // The borrow is a temporary that ends with this statement, before rebuild reads the filter.
      // An unset query is stored as such, which clears the earlier search and leaves the toggles
      // alone.
      held->filter->borrow_mut()->search_text = query;
      XLOG_DEBUG(kContentTarget, "search_text_changed={}", optional_debug(query));
      rebuild(self, held, a);
    };
    s.trailing = [held](Window&, App& a) { return right_section(held, a); };
  });
  return content;
}

}  // namespace ai_ui::components::provider_model_select
