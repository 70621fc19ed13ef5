/*
 * Builds the body and the frame of a thread settings drawer. The form reads a snapshot of the
 * settings to fill its controls, and the controls it makes itself write back by wrapping their new
 * value in a small edit and passing it to one shared change callback. Selects and sliders call it
 * directly, while the two text fields put it off to a later turn. Nothing here stores a setting;
 * the snapshot stays as it was until the caller builds the form again with new values.
 */
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_form.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "loom/text/span.h"
#include "models/thread/reasoning_effort.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/select/select_content.h"
#include "quorvel-ui/components/select/select_trigger.h"
#include "quorvel-ui/components/slider/slider.h"
#include "quorvel-ui/components/text_area/text_area.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_checks.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/message_context_select.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/reasoning_effort_select.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

namespace {

using loom::app::App;
using loom::element::AnyElement;
using loom::window::Window;
using quorvel_ui::components::select::SelectContent;
using quorvel_ui::components::select::SelectTrigger;
namespace form = quorvel_ui::components::form;
namespace pop = quorvel_ui::components::popover;
namespace mcs = xcomponents::message_context_select;
namespace res = xcomponents::reasoning_effort_select;

constexpr std::int64_t kTabIndex = 50;
constexpr std::int64_t kModelTabIndex = 10;

using SharedChange = std::shared_ptr<const Change>;

// Stacks a label over its control in the shared form styles. The style callbacks may capture by
// reference because they are used only while the entry is being built.
AnyElement entry(AnyElement label, AnyElement control, std::uint8_t size, App& app) {
  return loom::components::div()
      .style([&](loom::style::StyleRefinement& s) { s = form::form_entry_style(std::move(s), false, size, app); })
      .child(loom::components::div()
                 .style([&](loom::style::StyleRefinement& s) { s = form::form_field_name_style(std::move(s), app); })
                 .child(std::move(label))
                 .into_element())
      .child(std::move(control))
      .into_element();
}

AnyElement text(std::string t) { return loom::text::span(xstd::SharedString(std::move(t))); }

// A select whose trigger reads `label` and whose list `build` makes.
AnyElement select_entry(std::string label, bool disabled, const char* bounds,
                        std::function<loom::app::Entity<SelectContent>(App&)> build, std::source_location where) {
  // Root and trigger take the caller's source location. Two selects are made through this
  // function, and a location taken here would be the same for both.
  auto root = pop::popover_root_new_select<SelectContent>(where, loom::geometry::Corner::BottomLeft);
  auto trigger = SelectTrigger::make(where);
  trigger.button.disabled = disabled;
  trigger.inner().bounds_name = bounds;
  root.trigger = pop::select_root_trigger<SelectContent>(
      std::move(trigger).child_text(xstd::SharedString(std::move(label))).set_value_with_flags(kTabIndex));
  // The list is made when the builder is called, not with the form. The builder owns `build`,
  // since the parameter is gone by then.
  root.content_builder = pop::make_content_builder<SelectContent>(
      [build = std::move(build)](Window&, App& app) { return std::optional(build(app)); });
  return std::move(root).into_element();
}

// Runs the edit of a text on the next turn of the main thread: a field
// tells its text inside its own update, where no other entity is leased.
std::function<void(headless::components::text_input::TextInputRenderer&)> on_text(
    loom::app::AsyncApp app, SharedChange change, std::function<void(db::thread::ThreadSettings&, const std::string&)> apply) {
  return [app, change, apply](headless::components::text_input::TextInputRenderer& r) {
    // A coroutine lambda without captures, on purpose: its parameters are copied into the
    // coroutine's frame, whereas captures would live in `later`, which is destroyed when the
    // callback returns, before the task has run.
    auto later = [](loom::app::AsyncApp app, SharedChange change,
                    std::function<void(db::thread::ThreadSettings&, const std::string&)> apply,
                    std::string text) -> scheduler::Task<void> {
      (void)app.update([&](App& cx) { (*change)([&](db::thread::ThreadSettings& s) { apply(s, text); }, cx); });
      // The only coroutine keyword in the body, so it is what makes this lambda a coroutine.
      co_return;
    };
    // The text is copied out of the field now, because the renderer reference is good only during
    // the callback. Each input gets its own task with the text as it was at that moment.
    app.foreground_executor().spawn(later(app, change, apply, std::string(r.text()))).detach();
  };
}

// One row of the slider table: `piece` begins the label, `name` completes the bounds name, and
// `field` is a member pointer, which lets one function read and write any of the four settings.
// `absent` is only shown, not stored.
struct SliderEntry {
  const char* piece;
  const char* name;
  std::optional<double> db::thread::ThreadSettings::*field;
  float absent;
  float min;
  float max;
  std::vector<const char*> words;
};

AnyElement scale_row(const std::vector<const char*>& words, App& app) {
  const auto color = app.global<theme::Theme>().muted_colors().step(11);
  auto row = loom::components::div().style([&](loom::style::StyleRefinement& s) {
    // The shared small text style goes first, since it replaces the whole refinement; the fields
    // set after it would be lost in the other order.
    s = form::small_text_style(std::move(s));
    s.display = loom::style::Display::Flex;
    // Spreads the words over the full width: three land at the start, the middle and the end of
    // the slider, two at its ends.
    s.justify_content = loom::style::AlignContent::SpaceBetween;
    s.text.color = color;
  });
  for (const char* w : words) row.children.push_back(loom::text::span(xstd::SharedString::from_static(w)));
  return std::move(row).into_element();
}

// Shows one sampling setting as a slider and sends its moves to `change`. An absent setting is
// displayed as `absent` but stays absent, because the only write is in the change callback. A
// first move to 0.5 therefore fills the optional.
AnyElement slider_entry(const SliderEntry& e, const db::thread::ThreadSettings& values, const SharedChange& change,
                        std::uint8_t size, App& app) {
  const auto stored = values.*e.field;
  const float shown = stored ? static_cast<float>(*stored) : e.absent;
  auto s = quorvel_ui::components::slider::Slider::make();
  const std::string bounds = std::string(kSliderBoundsPrefix) + e.name;
  // All four sliders are made by this function, so the id is built from the entry's name, such as
  // thread_settings_top_p, to tell them apart.
  s.slider.props.base->element_id = loom::element::ElementId::name(xstd::SharedString(bounds));
  s.slider.props.base->bounds_name = bounds;
  s.slider.props.default_value = shown;
  s.slider.props.min = e.min;
  s.slider.props.max = e.max;
  s.slider.props.step = 0.1f;
  // Field and bounds are copied out because `e` refers to an element of the form's local table,
  // which is gone when the slider reports a change.
  const auto field = e.field;
  const double min = e.min;
  const double max = e.max;
  // The callback list is optional and must be given a value before it can be reached through the
  // arrow below.
  s.slider.props.on_change.emplace();
  s.slider.props.on_change->push_back(std::make_shared<const std::function<void(float, App&)>>(
      [change, field, min, max](float v, App& a) {
        // The slider works in float and the setting is a double, so the value is widened first and
        // then kept within the slider's own range: 1.0000001 would become 1.0.
        const double widened = std::clamp(static_cast<double>(v), min, max);
        (*change)([&](db::thread::ThreadSettings& t) { t.*field = widened; }, a);
      }));
  auto control = loom::components::div()
                     .style([](loom::style::StyleRefinement& st) {
                       st.display = loom::style::Display::Flex;
                       st.flex_direction = loom::style::FlexDirection::Column;
                       st.gap.height = loom::geometry::DefiniteLength(loom::geometry::px(8));
                     })
                     .child(std::move(s).set_value_with_flags(kTabIndex).into_element())
                     .child(scale_row(e.words, app))
                     .into_element();
  // The label is fixed when the form is built; a moved slider gets its new number here only once
  // the form is built again with the changed values.
  return entry(text(slider_label(e.piece, shown)), std::move(control), size, app);
}

}  // namespace

// Takes the form by value so that the change callback and the model control can be moved out of
// it. The order of the push_back calls is the order on screen.
AnyElement thread_settings_form(ThreadSettingsForm f, std::uint8_t size, Window&, App& app) {
  // One shared callback for all the controls: their handlers outlive this call, and each copy of a
  // handler keeps the same Change alive instead of copying it.
  const SharedChange change = std::make_shared<const Change>(std::move(f.change));
  // Valid only during this call, so the callbacks below capture copies of single values, never
  // `v`.
  const db::thread::ThreadSettings& v = f.values;
  std::vector<AnyElement> entries;

  // Without a model control an empty div takes its place, so the entry and its label remain.
  entries.push_back(entry(text("Model"), f.model_select ? std::move(*f.model_select) : loom::components::div().into_element(),
                          size, app));

  // The stored setting becomes an enum value for the label and the list. A pick goes the other way
  // through reasoning_effort_text before it is stored.
  const auto effort = models::thread::reasoning_effort_of(v.reasoning_effort);
  entries.push_back(entry(text("Reasoning effort"),
                          select_entry(std::string(models::thread::reasoning_effort_label(effort)), !f.reasoning_supported,
                                       kReasoningEffortBounds,
                                       [effort, change](App& a) {
                                         return res::reasoning_effort_select(effort, [change](models::thread::ReasoningEffort e, App& cx) {
                                           (*change)([&](db::thread::ThreadSettings& s) {
                                             s.reasoning_effort = models::thread::reasoning_effort_text(e);
                                           }, cx);
                                         }, a);
                                       },
                                       std::source_location::current()),
                          size, app));

  const auto limit = v.message_context_limit;
  entries.push_back(entry(text("Message context limit"),
                          select_entry(mcs::message_context_limit_label(limit), false, kMessageContextBounds,
                                       [limit, change](App& a) {
                                         // A pick is stored as it comes: an empty optional means
                                         // all previous messages, and 0 means none, so the two
                                         // must not be merged.
                                         return mcs::message_context_select(limit, [change](std::optional<std::int64_t> n, App& cx) {
                                           (*change)([&](db::thread::ThreadSettings& s) { s.message_context_limit = n; }, cx);
                                         }, a);
                                       },
                                       std::source_location::current()),
                          size, app));

  auto limit_field = quorvel_ui::components::text_field::TextField::make();
  limit_field.inner().bounds_name = kOutputTokenLimitBounds;
  limit_field.field.config.default_value = xstd::SharedString(output_token_limit_text(v.output_token_limit));
  // Stricter than the parse in the input callback: 3000000000 would parse as a 64-bit limit, but
  // this check refuses it.
  limit_field.field.config.validate = [](const std::string& t) { return output_token_limit_input_check(t); };
  limit_field.field.config.input_callbacks.push_back(
      on_text(app.to_async(), change, [](db::thread::ThreadSettings& s, const std::string& t) {
        // An emptied field passes the check and gives an empty optional, which is how a limit is
        // removed.
        s.output_token_limit = output_token_limit_from_text(t);
      }));
  entries.push_back(entry(text("Output token limit"), std::move(limit_field).set_value_with_flags(kTabIndex).into_element(), size, app));

  auto prompt = quorvel_ui::components::text_area::TextArea::named(xstd::SharedString::from_static("SystemPromptTextArea"));
  prompt.inner().bounds_name = kSystemPromptBounds;
  prompt.area.config().rows = 5;
  if (v.system_prompt) prompt.area.config().default_value = *v.system_prompt;
  prompt.area.config().input_callbacks.push_back(
      on_text(app.to_async(), change, [](db::thread::ThreadSettings& s, const std::string& t) {
        // Assigned even when the result is empty, so clearing the area or leaving only blanks
        // removes the prompt.
        s.system_prompt = system_prompt_from_text(t);
      }));
  quorvel_ui::components::button::set_tab_stop(prompt.inner(), kTabIndex);
  entries.push_back(entry(text("System prompt"), std::move(prompt).into_element(), size, app));

  using S = db::thread::ThreadSettings;
  // The columns follow SliderEntry's field order. Only the temperature takes its absent value from
  // the form, since the two drawers differ there; both penalties start in the middle of -1 to 1,
  // and top P at its upper end.
  const SliderEntry sliders[] = {
      {"Temperature: ", "temperature", &S::temperature, f.absent_temperature, 0.0f, 1.0f, {"Factual", "Normal", "Creative"}},
      {"Presence penalty: ", "presence_penalty", &S::presence_penalty, 0.0f, -1.0f, 1.0f, {"Balanced", "Open-minded"}},
      {"Frequency penalty: ", "frequency_penalty", &S::frequency_penalty, 0.0f, -1.0f, 1.0f, {"Balanced", "Less-repetitive"}},
      {"Top P: ", "top_p", &S::top_p, 1.0f, 0.0f, 1.0f, {"Precise", "Creative"}},
  };
  for (const SliderEntry& e : sliders) entries.push_back(slider_entry(e, v, change, size, app));

  auto section = quorvel_ui::components::drawer::drawer_content_section_style(loom::components::div(), size, app);
  for (auto& e : entries) section.children.push_back(std::move(e));
  return std::move(section).into_element();
}

// Makes the drawer entity and gives it callbacks for header and body. The body is kept as a
// function, so each call of it can build the form from the settings of that moment.
loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> new_thread_settings_drawer(DrawerBody body, App& app) {
  using quorvel_ui::components::drawer::DrawerContent;
  auto drawer = DrawerContent::new_entity(app);
  drawer.update(app, [&](DrawerContent& d, auto&) {
    // Must come before `size` is copied below, or header and body would be given the entity's
    // earlier size.
    d.size = 1;
    // The header's close button needs only this target, so its callback does not have to hold the
    // drawer entity.
    auto target = d.dismiss_target();
    // Copied once for both callbacks; a later change of the drawer's size would not reach them.
    const std::uint8_t size = d.size;
    d.set_header([target, size](Window&, App& a) {
      return quorvel_ui::components::drawer::drawer_header(xstd::SharedString::from_static("Thread"), target, size, a);
    });
    d.set_body([body = std::move(body), size](Window& w, App& a) { return body(size, w, a); });
  });
  return drawer;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
