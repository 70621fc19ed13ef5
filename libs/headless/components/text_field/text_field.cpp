/*
 * Places a text input in the element tree by handing this frame's configuration to a longer-lived
 * renderer entity and laying that entity out as a view. request_layout adds the inherited text
 * style, picks the renderer, moves config and extension into it and returns the layout of its
 * view. The extension is bound to the renderer's handle, so the paste handler it adds can lease
 * the renderer when the action arrives.
 */
#include "headless/components/text_field/text_field.h"

#include "headless/actions.h"
#include "headless/components/element_state_entity.h"
#include "headless/components/text_area/text_area_actions.h"
#include "loom/components/any_view_render.h"
#include "headless/components/text_input/xelement.h"
#include "loom/components/div.h"
#include "xlog/xlog.h"

namespace headless::components::text_field {

namespace {
constexpr const char* kComponentName = "headless::components::text_field::text_field::TextField";

// The clock captures the background executor by value, so it can be read after this call has
// returned.
TextInputRenderer make_renderer(loom::app::App& app) {
  return TextInputRenderer([executor = app.background_executor()] { return executor.now(); });
}
}  // namespace

TextField TextField::make(loom::element::ElementId id) {
  TextField field;
  field.config.base = std::make_shared<loom::components::Interactivity>();
  field.config.base->element_id = std::move(id);
  return field;
}

TextField TextField::new_at_caller(std::source_location where) {
  return make(loom::element::ElementId::code_location(where));
}

std::optional<loom::element::ElementId> TextField::id() const { return loom::element::ElementId::name(kComponentName); }

loom::app::Entity<TextInputRenderer> new_text_input_renderer(loom::app::App& app) {
  return app.new_entity<TextInputRenderer>([&](loom::app::Context<TextInputRenderer>& cx) {
    TextInputRenderer r = make_renderer(app);
    r.self = cx.weak_entity();
    return r;
  });
}

text_input::StyleStep compute_text_style(const loom::window::Window& window) {
  const loom::style::TextStyle inherited = window.text_style();
  XLOG_DEBUG("headless::components::text_input::xhelper::compute_text_style", "font_family={}, text_color=({}, {}, {}, {})",
             inherited.font_family.view(), inherited.color.h, inherited.color.s, inherited.color.l, inherited.color.a);
  // Family and colour are captured by value because the step runs later, when the style list is
  // folded.
  return [family = inherited.font_family, color = inherited.color](loom::style::StyleRefinement r) {
    r.text.font_family = family;
    r.text.color = color;
    return r;
  };
}

void text_field_extension(loom::components::Div& div, const loom::app::Entity<TextInputRenderer>& input) {
  (void)std::move(div).on_action<headless::text_input::Paste>(
      [input](const headless::text_input::Paste&, loom::window::Window& w, loom::app::App& app) {
        text_input::lease(input, w, app, [](TextInputRenderer& r, text_input::TextInputHost& host) {
          text_area::text_field_paste(r, host);
        });
      });
}

std::pair<loom::element::LayoutId, TextField::RequestLayoutState> TextField::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  // Steps are folded from last to first, so the appended one runs first and the field's own steps
  // override the inherited family and colour.
  config.text_style.push_back(compute_text_style(window));
  // Read before the update below moves config away.
  std::optional<loom::element::ElementId> own = config.base ? config.base->element_id : std::nullopt;
  loom::app::Entity<TextInputRenderer> handle =
      renderer ? *renderer
               : element_state_entity<TextInputRenderer>(own ? *own : loom::element::ElementId::integer(0), window, app,
                                                         [&] { return make_renderer(app); });
  app.update_entity(handle, [&](TextInputRenderer& r, loom::app::Context<TextInputRenderer>& cx) {
    if (!r.self.upgrade()) r.self = cx.weak_entity();
    // config and extension are moved out here, so an element can be laid out only once.
    r.replace_config(std::move(config));
    // Cleared first so that a field with no extension does not keep the one from an earlier frame.
    r.extend_element = nullptr;
    if (extension) {
      r.extend_element = [extend = std::move(extension), handle](loom::components::Div& div, loom::window::Window&,
                                                                  loom::app::App&) { extend(div, handle); };
    }
  });
  return layout_child(loom::components::AnyView::from(handle).into_element(), window, app);
}

}  // namespace headless::components::text_field
