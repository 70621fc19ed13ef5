/*
 * Installs the headless defaults in an App: key bindings by component and three global sets of
 * elements. Each *_bindings function returns one group, made with binding_of, and init adds the
 * groups in a fixed order, sets the globals, then announces the keymap change once and logs. Order
 * matters within a context, because of two bindings for the same keystroke the one added later is
 * tried first.
 */
#include "headless/xinit.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "headless/actions.h"
#include "headless/components/popover/popover_elements.h"
#include "headless/components/resizer/resizer_components.h"
#include "headless/components/select/select_elements.h"
#include "loom/app/app.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless {

namespace {

using loom::keymap::KeyBinding;

// Parses the keystroke text and ties it to a default-constructed action of type A. Without a
// context the binding has no predicate and applies wherever the focus is.
template <class A>
KeyBinding binding_of(std::string_view keystrokes, std::optional<std::string_view> context) {
  auto binding = KeyBinding::create(keystrokes, std::make_unique<A>(), context);
  // The texts are constants in this program, so one that does not parse is a programming error and
  // stops the start-up instead of silently losing a key.
  if (!binding) xstd::panic("invalid default key binding " + std::string(keystrokes));
  return std::move(*binding);
}

// Bound without a context, so Tab and Shift-Tab work in each component that does not handle the
// key with a binding of its own.
std::vector<KeyBinding> focus_bindings() {
  std::vector<KeyBinding> b;
  b.push_back(binding_of<loom::action::focus_tab::Tab>("tab", std::nullopt));
  b.push_back(binding_of<loom::action::focus_tab::ShiftTab>("shift-tab", std::nullopt));
  return b;
}

std::vector<KeyBinding> text_input_bindings() {
  using namespace text_input;
  constexpr std::string_view c = "TextInput";
  std::vector<KeyBinding> b;
  b.push_back(binding_of<Up>("up", c));
  b.push_back(binding_of<Down>("down", c));
  b.push_back(binding_of<PageUp>("pageup", c));
  b.push_back(binding_of<PageDown>("pagedown", c));
  b.push_back(binding_of<Left>("left", c));
  b.push_back(binding_of<Right>("right", c));
  b.push_back(binding_of<Home>("home", c));
  b.push_back(binding_of<End>("end", c));
  b.push_back(binding_of<StartWord>("ctrl-left", c));
  b.push_back(binding_of<EndWord>("ctrl-right", c));
  b.push_back(binding_of<Home>("ctrl-home", c));
  b.push_back(binding_of<End>("ctrl-end", c));
  b.push_back(binding_of<SelectLeft>("shift-left", c));
  b.push_back(binding_of<SelectRight>("shift-right", c));
  b.push_back(binding_of<SelectUp>("shift-up", c));
  b.push_back(binding_of<SelectDown>("shift-down", c));
  b.push_back(binding_of<SelectHome>("shift-home", c));
  b.push_back(binding_of<SelectEnd>("shift-end", c));
  b.push_back(binding_of<SelectStartWord>("ctrl-shift-left", c));
  b.push_back(binding_of<SelectEndWord>("ctrl-shift-right", c));
  b.push_back(binding_of<SelectHome>("ctrl-shift-home", c));
  b.push_back(binding_of<SelectEnd>("ctrl-shift-end", c));
  b.push_back(binding_of<SelectAll>("ctrl-a", c));
  b.push_back(binding_of<Copy>("cmd-c", c));
  b.push_back(binding_of<Copy>("ctrl-c", c));
  b.push_back(binding_of<Cut>("ctrl-x", c));
  b.push_back(binding_of<Paste>("ctrl-v", c));
  b.push_back(binding_of<Undo>("ctrl-z", c));
  b.push_back(binding_of<Redo>("ctrl-y", c));
  // The keys of the X11 tradition beside them.
  b.push_back(binding_of<Copy>("ctrl-insert", c));
  b.push_back(binding_of<Paste>("shift-insert", c));
  b.push_back(binding_of<Redo>("ctrl-shift-z", c));
  b.push_back(binding_of<Backspace>("backspace", c));
  b.push_back(binding_of<Backspace>("shift-backspace", c));
  // Bound again further down to the word delete. This entry is the fallback for an input that does
  // not handle that action.
  b.push_back(binding_of<Backspace>("ctrl-backspace", c));
  b.push_back(binding_of<Delete>("delete", c));
  b.push_back(binding_of<Delete>("shift-delete", c));
  b.push_back(binding_of<Delete>("ctrl-delete", c));
  // Has to come after the Backspace and Delete entries for the same keys. Being later, the word
  // deletes are tried first, and a node without a handler for them lets the keystroke pass on to
  // the single-character action. Swapped, the single-character actions would win.
  b.push_back(binding_of<DeleteStartWord>("ctrl-backspace", c));
  b.push_back(binding_of<DeleteEndWord>("ctrl-delete", c));
  b.push_back(binding_of<ShiftEnter>("shift-enter", c));
  // "secondary" stands for a modifier chosen by the platform; the tests reach this action with
  // ctrl-enter.
  b.push_back(binding_of<SecondaryEnter>("secondary-enter", c));
  return b;
}

std::vector<KeyBinding> rich_text_bindings() {
  std::vector<KeyBinding> b;
  // The same key as Copy in TextInput, kept apart by the context.
  b.push_back(binding_of<rich_text::Copy>("ctrl-c", "RichText"));
  b.push_back(binding_of<rich_text::CopyRichText>("ctrl-shift-c", "RichText"));
  return b;
}

std::vector<KeyBinding> select_bindings() {
  std::vector<KeyBinding> b;
  b.push_back(binding_of<select::SelectPrevious>("up", "SelectContent"));
  b.push_back(binding_of<select::SelectNext>("down", "SelectContent"));
  b.push_back(binding_of<select::Cancel>("escape", "SelectContent"));
  return b;
}

std::vector<KeyBinding> menu_bindings() {
  std::vector<KeyBinding> b;
  b.push_back(binding_of<menu::SelectPrevious>("up", "MenuContent"));
  b.push_back(binding_of<menu::SelectNext>("down", "MenuContent"));
  b.push_back(binding_of<menu::Cancel>("escape", "MenuContent"));
  return b;
}

// NOTE: escape closes dialogs and drawers as it closes lists; without it
// their Cancel actions had no key at all.
std::vector<KeyBinding> modal_bindings() {
  std::vector<KeyBinding> b;
  // Dialogs and drawers have separate Cancel types, so each needs its own binding in its own
  // context.
  b.push_back(binding_of<dialog_content::Cancel>("escape", "DialogContent"));
  b.push_back(binding_of<drawer_content::Cancel>("escape", "DrawerContent"));
  return b;
}

std::vector<KeyBinding> tree_bindings() {
  using namespace tree;
  constexpr std::string_view c = "Tree";
  std::vector<KeyBinding> b;
  b.push_back(binding_of<SelectPrevious>("up", c));
  b.push_back(binding_of<SelectNext>("down", c));
  b.push_back(binding_of<Expand>("right", c));
  b.push_back(binding_of<Collapse>("left", c));
  b.push_back(binding_of<SelectFirst>("home", c));
  b.push_back(binding_of<SelectLast>("end", c));
  // Enter and space both confirm the selected entry.
  b.push_back(binding_of<Confirm>("enter", c));
  b.push_back(binding_of<Confirm>("space", c));
  return b;
}

}  // namespace

void init(loom::app::App& app) {
  loom::keymap::Keymap& keymap = *app.keymap();
  // NOTE: one keymap-changed notification, after the last group.
  keymap.add_bindings(focus_bindings());
  // The tests compare the keymap with a table in this same order and with a fixed count, so a
  // binding added to, moved in or removed from a group needs the same change there.
  keymap.add_bindings(text_input_bindings());
  keymap.add_bindings(rich_text_bindings());
  keymap.add_bindings(select_bindings());
  // Default-constructed, which leaves the trigger icon and the selected-item mark empty.
  app.set_global(components::select::SelectElements {});
  keymap.add_bindings(menu_bindings());
  keymap.add_bindings(modal_bindings());
  // This backdrop renderer returns the element it is given with its style as it was.
  app.set_global(components::popover::PopoverElements::unchanged());
  // Supplies a handle renderer that paints a black line.
  app.set_global(components::resizer::ResizerComponents::headless_default());
  keymap.add_bindings(tree_bindings());
  app.notify_keymap_changed();
  XLOG_DEBUG("headless::xinit", "headless is initialized");
}

}  // namespace headless
