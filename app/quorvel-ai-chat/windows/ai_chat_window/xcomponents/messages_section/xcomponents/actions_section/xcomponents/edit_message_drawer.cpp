/*
 * Lets the user edit the texts of a message in a drawer. Opening it copies the message's parts
 * into a snapshot and makes one text renderer for each text part; both sit in a shared Editing
 * that the drawer's body callback keeps alive. The body can then be rebuilt at will, because typed
 * text lives in the renderers. Save reads the renderers, merges their texts into the snapshot by
 * part index, stores the result and dismisses the drawer through its weak target.
 */
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/edit_message_drawer.h"

#include <memory>

#include "ai/provider/util.h"
#include "headless/components/field_appearance.h"
#include "headless/components/file_url_image.h"
#include "headless/components/kit_style.h"
#include "headless/components/text_area/text_area.h"
#include "headless/components/text_field/text_field.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/components/img.h"
#include "loom/text/span.h"
#include "models/message/save_message_content.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/text_field/text_field.h"
#include "shadow-ui/components/text_field/text_field.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents {

using headless::components::text_input::TextInputRenderer;
using loom::app::App;
using loom::app::Entity;
using loom::window::Window;
using quorvel_ui::components::drawer::DrawerContent;
namespace hp = headless::components::popover;
namespace form = quorvel_ui::components::form;
namespace ks = headless::components::kit_style;

namespace {

// Shared by the drawer, its header and its body section, so that the three are styled for the same
// size.
constexpr std::uint8_t kDrawerSize = 4;
constexpr std::size_t kMinRows = 5;
constexpr std::size_t kMaxRows = 10;

using Target = loom::entity::WeakEntity<hp::PopoverContentRenderer>;
// The text areas' renderers by part index, made when the drawer opens and
// held by it: the texts being edited live as long as the drawer.
using Areas = std::shared_ptr<std::map<std::size_t, Entity<TextInputRenderer>>>;

// Filled in by edit_message_drawer_content and then held as const by the body. Const covers the
// fields only: the renderers behind `areas` still change as the user types. The weak `target`
// keeps the drawer, which holds this through its body, from holding itself.
struct Editing {
  // A part's position here is its key in `areas`, so the order must not change while the drawer is
  // open. `areas` has a key for each text part and for no other.
  std::vector<ai::Part> snapshot;
  Areas areas;
  Target target;
  Entity<AIChatWindowState> window_state;
  std::int64_t thread_id { 0 };
  std::int64_t message_id { 0 };
};

// Returned as a Div and not yet as an element, so that each caller can append its own control
// after the label.
loom::components::Div entry(const char* label, App& app) {
  return loom::components::div()
      .style([&](loom::style::StyleRefinement& s) { s = form::form_entry_style(std::move(s), false, 3, app); })
      .child(loom::components::div()
                 .style([&](loom::style::StyleRefinement& s) { s = form::form_field_name_style(std::move(s), app); })
                 .child(loom::text::span(xstd::SharedString::from_static(label)))
                 .into_element());
}

// A text area dressed as the kit's field, as tall as its rows say (the
// field's own sizing is one line high).
class DrawerTextArea : public loom::components::DelegatingElement {
 public:
  explicit DrawerTextArea(headless::components::text_area::TextArea area) : m_area(std::move(area)) {}
  std::optional<loom::element::ElementId> id() const { return std::nullopt; }
  // The styling is applied here because it depends on the theme, which is read from the app at
  // layout time. The area is then moved into the child, so one instance can be laid out only once;
  // a later build needs a new one.
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(const std::optional<loom::element::GlobalElementId>&,
                                                                        Window& window, App& app) {
    const theme::Theme& theme = app.global<theme::Theme>();
    headless::components::FieldAppearance appearance;
    // Only width, padding and, below, corner radii are set. Leaving out the height is what lets
    // the row limits decide it.
    loom::style::StyleRefinement sizing;
    sizing.size.width = loom::geometry::DefiniteLength::fraction(1);
    sizing.padding.top = sizing.padding.bottom = ks::px_definite(theme.space[1]);
    sizing.padding.left = sizing.padding.right = ks::px_definite(theme.space[2]);
    // Both branches set the radii before `sizing` is moved into the slots, and both write into the
    // area's own config, so this has to be finished before the area becomes an element.
    if (quorvel_ui::components::shadow_ui_kit(theme)) {
      ks::set_corner_radii(sizing, shadow_ui::components::text_field::shadow_ui_field_radius(appearance, theme));
      shadow_ui::components::text_field::shadow_ui_field_slots(m_area.config(), std::move(sizing), appearance, theme);
    } else {
      ks::set_corner_radii(sizing, theme.radius(appearance.radius, appearance.custom_radius));
      radicle::components::text_field::radicle_field_slots(m_area.config(), std::move(sizing), appearance, theme);
    }
    return layout_child(std::move(m_area).into_element(), window, app);
  }
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

 private:
  headless::components::text_area::TextArea m_area;
};

loom::element::AnyElement text_entry(const Editing& e, std::size_t index, const ai::TextPart& part, App& app) {
  auto area = headless::components::text_area::TextArea::make(loom::element::ElementId::integer(index));
  // The starting text comes from the snapshot on each build; Save reads the renderer and not this
  // value.
  area.config().default_value = part.text;
  area.config().min_rows = kMinRows;
  area.config().max_rows = kMaxRows;
  // `at` throws if the index has no renderer. That holds because edit_message_drawer_content makes
  // one for each text part of the same snapshot.
  area.field.renderer = e.areas->at(index);
  area.config().base->bounds_name = "edit_message_text_" + std::to_string(index);
  // Lets a long unbroken run, such as a URL, break across lines instead of running past the edge.
  area.config().base->base_style->text.overflow_wrap = loom::style::OverflowWrap::WrapBreakWord;
  quorvel_ui::components::button::set_tab_stop(*area.config().base, 10);
  return entry("Content", app).child(DrawerTextArea(std::move(area)).into_element()).into_element();
}

loom::element::AnyElement file_entry(const ai::File& file, App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  auto box = loom::components::div().style([&](loom::style::StyleRefinement& s) {
    s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = ks::px_absolute(1);
    s.border_color = theme::Theme::gray_scale(theme.scales).step(7);
    ks::set_corner_radii(s, theme.radius(theme::RadiusKind::ThemeDefault, 0));
    // These are upper limits, not a fixed size, and the hidden overflow below cuts off whatever
    // would reach beyond them.
    s.max_size.width = loom::geometry::Length(loom::geometry::FixedLength::rems(8));
    s.max_size.height = loom::geometry::Length(loom::geometry::FixedLength::rems(8));
    s.overflow.x = s.overflow.y = loom::style::Overflow::Hidden;
  });
  if (file.file_type == ai::FileType::Jpg || file.file_type == ai::FileType::Png || file.file_type == ai::FileType::Webp) {
    auto source = headless::components::image_tag_source(ai::provider::file_url_from_path(file.path.view()));
    auto image = loom::components::img(std::move(source));
    // The image is sized as a fraction of the box, so the limits stay in one place, on the box.
    image.interactivity.base_style->size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    image.interactivity.base_style->size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    box.children.push_back(loom::element::make_element(std::move(image)));
  }
  return entry("Attached File", app).child(std::move(box).into_element()).into_element();
}

loom::element::AnyElement link_entry(const ai::Link& link, App& app) {
  return entry("Link", app)
      .child(loom::components::div()
                 .style([](loom::style::StyleRefinement& s) { s.text.font_size = loom::geometry::FixedLength::rems(0.875f); })
                 .child(loom::text::span(link.url))
                 .into_element())
      .into_element();
}

// The variant's type picks the entry. Only the text entry needs `index`, to find its renderer; a
// part of another kind falls through to an empty div and still survives Save, since edited_content
// copies it as it is.
loom::element::AnyElement render_message_part_entry(const Editing& e, std::size_t index, const ai::Part& part, App& app) {
  if (const auto* text = std::get_if<ai::TextPart>(&part)) return text_entry(e, index, *text, app);
  if (const auto* file = std::get_if<ai::FilePart>(&part)) return file_entry(file->file, app);
  if (const auto* link = std::get_if<ai::LinkPart>(&part)) return link_entry(link->link, app);
  return loom::components::div().into_element();
}

// The new content is built from the snapshot taken at opening, not from the message as it stands
// now. Every area is read, edited or not, so untouched texts are written back too.
void save_edited_message(const Editing& e, App& app) {
  std::map<std::size_t, std::string> texts;
  for (const auto& [index, area] : *e.areas) texts.emplace(index, area.read(app).text());
  ai::Content content = edited_content(e.snapshot, texts);
  // Logged before the call below, which moves `content` away.
  XLOG_DEBUG(kEditMessageDrawerTarget, "message updated_content={}", xjson::to_debug(content));
  // Gone meanwhile: nothing changes and the drawer stays.
  if (!models::message::save_message_content(app, e.window_state, e.thread_id, e.message_id, std::move(content))) return;
  // Reached only after a successful save, so the typed texts are not lost with the drawer when the
  // message could not be found.
  hp::emit_on_renderer(e.target, hp::PopoverEvent::dismiss(), app);
}

loom::element::AnyElement header(const Target& target, App& app) {
  auto close = quorvel_ui::components::button::Button::make();
  close.button.variant = quorvel_ui::components::button::ButtonVariant::Ghost;
  close.inner().tooltip = headless::components::tooltip::close_tooltip();
  close.inner().bounds_name = "edit_message_close";
  quorvel_ui::components::button::set_tab_stop(close.inner(), 0);
  // Emits the same dismiss event as a successful save, but without reading the areas, so the edits
  // are dropped. Only the weak target is captured.
  close.inner().click_listeners.push_back([target](const loom::components::ClickEvent&, Window&, App& a) {
    hp::emit_on_renderer(target, hp::PopoverEvent::dismiss(), a);
  });
  return quorvel_ui::components::drawer::drawer_top_section_style(loom::components::div(), kDrawerSize, app)
      .child(loom::text::span("Message"))
      .child(std::move(close).icon(tabler_icons::TablerIcon::X).into_element())
      .into_element();
}

loom::element::AnyElement body(const std::shared_ptr<const Editing>& e, App& app) {
  auto section = quorvel_ui::components::drawer::drawer_content_section_style(loom::components::div(), kDrawerSize, app);
  // The loop index is the key that links a part to its renderer and, on Save, to its edited text.
  for (std::size_t i = 0; i < e->snapshot.size(); ++i) section.children.push_back(render_message_part_entry(*e, i, e->snapshot[i], app));
  auto save = quorvel_ui::components::button::Button::make();
  save.button.role = theme::ColorRole::Primary;
  save.inner().bounds_name = "edit_message_save";
  quorvel_ui::components::button::set_tab_stop(save.inner(), 0);
  // Capturing the shared pointer keeps the snapshot and renderers alive for as long as this
  // listener exists.
  save.inner().click_listeners.push_back(
      [e](const loom::components::ClickEvent&, Window&, App& a) { save_edited_message(*e, a); });
  // Cancel needs only the target, as it has nothing to undo: edits stay in the renderers until
  // Save. Save is appended to the returned row afterwards.
  auto actions = quorvel_ui::components::dialog::cancel_button(
      loom::components::div().style([&](loom::style::StyleRefinement& s) { s = form::form_actions_section_style(std::move(s), app); }),
      e->target);
  actions.children.push_back(std::move(save).child_str("Save").into_element());
  section.children.push_back(std::move(actions).into_element());
  return std::move(section).into_element();
}

}  // namespace

std::vector<ai::Part> parts_snapshot(const std::optional<ai::Content>& content) {
  if (!content) return {};
  if (const auto* parts = content->parts()) return *parts;
  // Relies on content being either a part list or a text: once parts() has given null, text() is
  // dereferenced without a test.
  return {ai::Part::text(*content->text())};
}

// For example, the parts [text "a", file, text "b"] with texts {0: "x", 2: "b"} give [text "x",
// file, text "b"]: order and count stay the same.
ai::Content edited_content(const std::vector<ai::Part>& snapshot, const std::map<std::size_t, std::string>& texts) {
  std::vector<ai::Part> parts;
  parts.reserve(snapshot.size());
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    auto text = texts.find(i);
    // Both conditions matter: an entry under the index of a file or link is ignored, and a text
    // part without an entry keeps its old text.
    if (std::holds_alternative<ai::TextPart>(snapshot[i]) && text != texts.end())
      parts.push_back(ai::Part::text(xstd::SharedString(text->second)));
    else
      parts.push_back(snapshot[i]);
  }
  // Undoes the wrapping of parts_snapshot: "hi" becomes [text "hi"] there and a plain text again
  // here. A part list that held just one text also ends up plain, while an empty snapshot gives an
  // empty part list.
  if (parts.size() == 1 && std::holds_alternative<ai::TextPart>(parts[0])) return ai::Content(std::get<ai::TextPart>(parts[0]).text);
  return ai::Content(std::move(parts));
}

Entity<DrawerContent> edit_message_drawer_content(const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                                                  std::int64_t message_id, Window&, App& app) {
  // Stays unset when the message is not found, which leads to an empty snapshot and a drawer with
  // its buttons but no entries.
  std::optional<ai::Content> content;
  if (auto found = xhelper::conversation::find_conversation_message(app, window_state, thread_id, message_id))
    content = found->message.read(app).content;
  auto editing = std::make_shared<Editing>();
  editing->snapshot = parts_snapshot(content);
  editing->areas = std::make_shared<std::map<std::size_t, Entity<TextInputRenderer>>>();
  // The renderers are made here, once per drawer, and not in the body callback: the body may be
  // built many times, and fresh renderers would lose what was typed.
  for (std::size_t i = 0; i < editing->snapshot.size(); ++i) {
    if (std::holds_alternative<ai::TextPart>(editing->snapshot[i]))
      editing->areas->emplace(i, headless::components::text_field::new_text_input_renderer(app));
  }
  editing->window_state = window_state;
  editing->thread_id = thread_id;
  editing->message_id = message_id;
  auto drawer = DrawerContent::new_entity(app);
  drawer.update(app, [&](DrawerContent& d, auto&) {
    d.size = kDrawerSize;
    // The target comes from the drawer itself, so it can only be filled in once the entity exists,
    // and it must be set before `editing` is handed on as const below.
    editing->target = d.dismiss_target();
    // Copied out first because the next line moves `editing`, leaving it null. The header needs
    // nothing but this target.
    auto target = editing->target;
    std::shared_ptr<const Editing> held = std::move(editing);
    d.set_header([target](Window&, App& a) { return header(target, a); });
    d.set_body([held](Window&, App& a) { return body(held, a); });
  });
  return drawer;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents
