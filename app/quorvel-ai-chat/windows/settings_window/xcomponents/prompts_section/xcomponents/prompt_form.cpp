/*
 * Builds a drawer whose header and body are closures that make their elements anew at each call.
 * What must last between calls is therefore held outside the elements: the two text cells and the
 * submit callback, all behind shared pointers. Typing writes into the cells, the submit button
 * reads them when clicked, and the dismiss target lets both buttons close the drawer.
 */
#include "windows/settings_window/xcomponents/prompts_section/xcomponents/prompt_form.h"

#include "headless/components/popover/popover_content.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/text_area/text_area.h"
#include "quorvel-ui/components/text_field/text_field.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xcomponents {

using loom::app::App;
using loom::window::Window;
using quorvel_ui::components::drawer::DrawerContent;
namespace form = quorvel_ui::components::form;
namespace hp = headless::components::popover;
using Target = loom::entity::WeakEntity<hp::PopoverContentRenderer>;

namespace {

// Puts a label and its field into one form entry. The field arrives as a finished AnyElement, so
// the one-line field and the text area take the same path.
loom::components::Div entry(const char* label, loom::element::AnyElement field, std::uint8_t size, App& app) {
  return loom::components::div()
      .style([&](loom::style::StyleRefinement& s) { s = form::form_entry_style(std::move(s), false, size, app); })
      .child(loom::components::div()
                 .style([&](loom::style::StyleRefinement& s) { s = form::form_field_name_style(std::move(s), app); })
                 .child(loom::text::span(xstd::SharedString::from_static(label)))
                 .into_element())
      .child(std::move(field));
}

// Makes the fields and buttons for one drawing of the form; it keeps nothing itself, and whatever
// the user has typed comes back in through the cells.
loom::element::AnyElement body(const FieldCell& name, const FieldCell& content, const xstd::SharedString& submit_label,
                               const std::shared_ptr<const Submit>& submit, const Target& target, std::uint8_t size, App& app) {
  auto name_field = quorvel_ui::components::text_field::TextField::make();
  name_field.field.config.placeholder = xstd::SharedString("Name");
  // Read from the cell at each build, so the default is the starting name at first and the latest
  // typed text if the body is built again.
  name_field.field.config.default_value = *name;
  // The callback holds its own reference to the cell, which keeps the cell alive for as long as
  // the field may still call it.
  name_field.field.config.input_callbacks.push_back(
      [name](headless::components::text_input::TextInputRenderer& r) { *name = xstd::SharedString(r.text()); });
  name_field.inner().bounds_name = "prompt_name_field";
  auto content_area = quorvel_ui::components::text_area::TextArea::named("Content");
  content_area.area.config().placeholder = xstd::SharedString("Content");
  content_area.area.config().default_value = *content;
  content_area.area.config().rows = 5;
  content_area.area.config().input_callbacks.push_back(
      [content](headless::components::text_input::TextInputRenderer& r) { *content = xstd::SharedString(r.text()); });
  content_area.inner().bounds_name = "prompt_content_field";

  auto ok = quorvel_ui::components::button::Button::make();
  ok.button.role = theme::ColorRole::Primary;
  ok.inner().bounds_name = "prompt_submit";
  quorvel_ui::components::button::set_tab_stop(ok.inner(), 0);
  // The pointers are captured, not the texts, so the cells are read at the click: a button built
  // while the name was empty still submits "ab" once that has been typed. Both texts are handed
  // over as they stand, empty ones included, and the drawer does not wait for a result before it
  // is told to close.
  ok.inner().click_listeners.push_back([name, content, submit, target](const loom::components::ClickEvent&, Window&, App& a) {
    hp::emit_on_renderer(target, hp::PopoverEvent::dismiss(), a);
    (*submit)(*name, *content, a);
  });
  // The styled row goes through cancel_button first and the submit button is pushed on afterwards,
  // so submit stands last.
  auto actions = quorvel_ui::components::dialog::cancel_button(
      loom::components::div().style(
          [&](loom::style::StyleRefinement& s) { s = form::form_actions_section_style(std::move(s), app); }),
      target);
  actions.children.push_back(std::move(ok).child_str(submit_label.view()).into_element());
  return quorvel_ui::components::drawer::drawer_content_section_style(loom::components::div(), size, app)
      .child(entry("Name", std::move(name_field).into_element(), size, app).into_element())
      .child(entry("Content", std::move(content_area).into_element(), size, app).into_element())
      .child(std::move(actions).into_element())
      .into_element();
}

}  // namespace

loom::app::Entity<DrawerContent> prompt_form_drawer(FieldCell name, FieldCell content, xstd::SharedString submit_label,
                                                    Submit submit, App& app) {
  auto drawer = DrawerContent::new_entity(app);
  // One shared callback serves every rebuilt body and click listener, instead of a copy of the
  // function and its captures for each.
  auto shared_submit = std::make_shared<const Submit>(std::move(submit));
  drawer.update(app, [&](DrawerContent& d, auto&) {
    auto target = d.dismiss_target();
    // Read once, while the drawer is at hand, so that header and body are styled with the same
    // size.
    const std::uint8_t size = d.size;
    d.set_header([size](Window&, App& a) {
      return quorvel_ui::components::drawer::drawer_top_section_style(loom::components::div(), size, a)
          .child(loom::text::span("Prompt"))
          .into_element();
    });
    d.set_body([name, content, submit_label, shared_submit, target, size](Window&, App& a) {
      return body(name, content, submit_label, shared_submit, target, size, a);
    });
  });
  return drawer;
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xcomponents
