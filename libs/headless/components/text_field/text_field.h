#pragma once
// TextField: the text input an application places in its views. It hands
// its configuration to the input's renderer every frame (kept in element
// state under "renderer" unless the owner gives one) and lays out the
// renderer's div. A text field is one line; a text area (text_area.h) is
// the same element over a multi-line configuration with its own handlers.
//
//   auto field = TextField::new_at_caller();
//   field.config.placeholder = xstd::SharedString("Search");
//   parent.child(std::move(field).into_element());

#include <functional>
#include <optional>
#include <source_location>

#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "loom/components/delegating_element.h"
#include "loom/element/drawable.h"

namespace headless::components::text_field {

using text_input::TextInputConfig;
using text_input::TextInputRenderer;

// The field's own handler: "text_input::Paste" with line breaks as blanks.
void text_field_extension(loom::components::Div& div, const loom::app::Entity<TextInputRenderer>& input);

class TextField : public loom::components::DelegatingElement {
 public:
  using Extension = std::function<void(loom::components::Div&, const loom::app::Entity<TextInputRenderer>&)>;

  // The default configuration with an element base of the given id.
  static TextField make(loom::element::ElementId id);
  // The caller's source location as the id.
  static TextField new_at_caller(std::source_location where = std::source_location::current());

  TextInputConfig config;
  // The renderer the owner keeps; else the field keeps its own.
  std::optional<loom::app::Entity<TextInputRenderer>> renderer;
  // What the builder adds to the div: a field its paste handler, an area
  // its own (text_area.h).
  Extension extension { &text_field_extension };

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
};

// A renderer for an owner that keeps it, with the application's clock.
loom::app::Entity<TextInputRenderer> new_text_input_renderer(loom::app::App& app);
// The style step that sets the inherited font family and colour.
text_input::StyleStep compute_text_style(const loom::window::Window& window);

}  // namespace headless::components::text_field
