#pragma once
// The component library's actions: 65 field-less types, each named
// "namespace::Name" and handled by the component that declares the key
// context it is bound in (headless::init installs the default bindings).
// An argument given to one in a keymap entry is dropped.
//
// Every type is registered before main (headless/actions.cpp); the build
// links that object whole, so a program that never names an action still
// finds all 65 in its action registry.

#include "loom/action/action.h"

namespace headless {

namespace text_input {
LOOM_ACTION(Left, "text_input::Left");
LOOM_ACTION(Right, "text_input::Right");
LOOM_ACTION(Up, "text_input::Up");
LOOM_ACTION(Down, "text_input::Down");
LOOM_ACTION(PageUp, "text_input::PageUp");
LOOM_ACTION(PageDown, "text_input::PageDown");
LOOM_ACTION(Home, "text_input::Home");
LOOM_ACTION(End, "text_input::End");
LOOM_ACTION(StartLine, "text_input::StartLine");
LOOM_ACTION(EndLine, "text_input::EndLine");
LOOM_ACTION(StartWord, "text_input::StartWord");
LOOM_ACTION(EndWord, "text_input::EndWord");
LOOM_ACTION(SelectLeft, "text_input::SelectLeft");
LOOM_ACTION(SelectRight, "text_input::SelectRight");
LOOM_ACTION(SelectUp, "text_input::SelectUp");
LOOM_ACTION(SelectDown, "text_input::SelectDown");
LOOM_ACTION(SelectHome, "text_input::SelectHome");
LOOM_ACTION(SelectEnd, "text_input::SelectEnd");
LOOM_ACTION(SelectStartLine, "text_input::SelectStartLine");
LOOM_ACTION(SelectEndLine, "text_input::SelectEndLine");
LOOM_ACTION(SelectStartWord, "text_input::SelectStartWord");
LOOM_ACTION(SelectEndWord, "text_input::SelectEndWord");
LOOM_ACTION(SelectAll, "text_input::SelectAll");
LOOM_ACTION(Backspace, "text_input::Backspace");
LOOM_ACTION(Delete, "text_input::Delete");
LOOM_ACTION(DeleteStartWord, "text_input::DeleteStartWord");
LOOM_ACTION(DeleteEndWord, "text_input::DeleteEndWord");
LOOM_ACTION(DeleteStartLine, "text_input::DeleteStartLine");
LOOM_ACTION(DeleteEndLine, "text_input::DeleteEndLine");
LOOM_ACTION(Copy, "text_input::Copy");
LOOM_ACTION(Cut, "text_input::Cut");
LOOM_ACTION(Paste, "text_input::Paste");
LOOM_ACTION(Undo, "text_input::Undo");
LOOM_ACTION(Redo, "text_input::Redo");
LOOM_ACTION(Enter, "text_input::Enter");
LOOM_ACTION(ShiftEnter, "text_input::ShiftEnter");
LOOM_ACTION(SecondaryEnter, "text_input::SecondaryEnter");
LOOM_ACTION(ShowCharacterPalette, "text_input::ShowCharacterPalette");
// Registered only: nothing binds, dispatches or handles it.
LOOM_ACTION(TextChanged, "text_input::TextChanged");
}  // namespace text_input

namespace menu {
LOOM_ACTION(SelectPrevious, "menu::SelectPrevious");
LOOM_ACTION(SelectNext, "menu::SelectNext");
LOOM_ACTION(SelectFirst, "menu::SelectFirst");
LOOM_ACTION(SelectLast, "menu::SelectLast");
LOOM_ACTION(Cancel, "menu::Cancel");
}  // namespace menu

namespace select {
LOOM_ACTION(SelectPrevious, "select::SelectPrevious");
LOOM_ACTION(SelectNext, "select::SelectNext");
LOOM_ACTION(SelectFirst, "select::SelectFirst");
LOOM_ACTION(SelectLast, "select::SelectLast");
LOOM_ACTION(Cancel, "select::Cancel");
}  // namespace select

namespace dialog_content {
LOOM_ACTION(Cancel, "dialog_content::Cancel");
}
namespace drawer_content {
LOOM_ACTION(Cancel, "drawer_content::Cancel");
}

namespace rich_text {
LOOM_ACTION(Copy, "rich_text::Copy");
LOOM_ACTION(CopyRichText, "rich_text::CopyRichText");
}  // namespace rich_text

// Bound in "Tree", which no element declares.
namespace tree {
LOOM_ACTION(SelectPrevious, "tree::SelectPrevious");
LOOM_ACTION(SelectNext, "tree::SelectNext");
LOOM_ACTION(Expand, "tree::Expand");
LOOM_ACTION(Collapse, "tree::Collapse");
LOOM_ACTION(SelectFirst, "tree::SelectFirst");
LOOM_ACTION(SelectLast, "tree::SelectLast");
LOOM_ACTION(Confirm, "tree::Confirm");
}  // namespace tree

// Registered with no binding and no handler.
namespace table {
LOOM_ACTION(SelectNextRow, "table::SelectNextRow");
LOOM_ACTION(SelectPreviousRow, "table::SelectPreviousRow");
LOOM_ACTION(SelectNextColumn, "table::SelectNextColumn");
LOOM_ACTION(SelectPreviousColumn, "table::SelectPreviousColumn");
LOOM_ACTION(Cancel, "table::Cancel");
}  // namespace table

template <class... A>
struct TypeList {
  static constexpr std::size_t size = sizeof...(A);
};

// Every component action, in registration order.
using ActionTypes = TypeList<
    text_input::Left,
    text_input::Right,
    text_input::Up,
    text_input::Down,
    text_input::PageUp,
    text_input::PageDown,
    text_input::Home,
    text_input::End,
    text_input::StartLine,
    text_input::EndLine,
    text_input::StartWord,
    text_input::EndWord,
    text_input::SelectLeft,
    text_input::SelectRight,
    text_input::SelectUp,
    text_input::SelectDown,
    text_input::SelectHome,
    text_input::SelectEnd,
    text_input::SelectStartLine,
    text_input::SelectEndLine,
    text_input::SelectStartWord,
    text_input::SelectEndWord,
    text_input::SelectAll,
    text_input::Backspace,
    text_input::Delete,
    text_input::DeleteStartWord,
    text_input::DeleteEndWord,
    text_input::DeleteStartLine,
    text_input::DeleteEndLine,
    text_input::Copy,
    text_input::Cut,
    text_input::Paste,
    text_input::Undo,
    text_input::Redo,
    text_input::Enter,
    text_input::ShiftEnter,
    text_input::SecondaryEnter,
    text_input::ShowCharacterPalette,
    text_input::TextChanged,
    menu::SelectPrevious,
    menu::SelectNext,
    menu::SelectFirst,
    menu::SelectLast,
    menu::Cancel,
    select::SelectPrevious,
    select::SelectNext,
    select::SelectFirst,
    select::SelectLast,
    select::Cancel,
    dialog_content::Cancel,
    drawer_content::Cancel,
    rich_text::Copy,
    rich_text::CopyRichText,
    tree::SelectPrevious,
    tree::SelectNext,
    tree::Expand,
    tree::Collapse,
    tree::SelectFirst,
    tree::SelectLast,
    tree::Confirm,
    table::SelectNextRow,
    table::SelectPreviousRow,
    table::SelectNextColumn,
    table::SelectPreviousColumn,
    table::Cancel>;
static_assert(ActionTypes::size == 65);

// The one schema function of every component action: none.
std::optional<xjson::Value> no_json_schema();

}  // namespace headless
