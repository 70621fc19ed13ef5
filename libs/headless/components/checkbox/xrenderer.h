#pragma once
// CheckboxRenderer: the state behind one checkbox: its configuration of
// this frame (moved in by the Checkbox element) and the state a click
// stored. It draws the box with the styles and mark of the state shown,
// fades the checked mark in over 0.15 s, and steps the state on click.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "loom/components/interactivity.h"
#include "loom/entity/any_entity.h"
#include "loom/style/style_modifiers.h"

namespace headless::components::checkbox {

enum class CheckedState : std::uint8_t { Unchecked = 0, Intermediate = 1, Checked = 2 };
// "Unchecked", "Intermediate", "Checked".
std::string_view checked_state_name(CheckedState state);
// Without a callback: unchecked and intermediate become checked, checked unchecked.
CheckedState toggled(CheckedState state);

// The state after a click, given the state shown.
using NextState = std::shared_ptr<const std::function<CheckedState(CheckedState, const loom::components::ClickEvent&,
                                                                   loom::window::Window&, loom::app::App&)>>;

struct CheckboxProps {
  std::optional<loom::components::Interactivity> base;
  loom::style::StyleModifiers base_style_modifiers;
  loom::style::StyleModifiers checked_style_modifiers;
  loom::style::StyleModifiers unchecked_style_modifiers;
  loom::style::StyleModifiers intermediate_style_modifiers;
  std::optional<loom::element::AnyElement> checked_mark;
  std::optional<loom::element::AnyElement> unchecked_mark;
  std::optional<loom::element::AnyElement> intermediate_mark;
  NextState next_state;
  bool disabled { false };
  // Shown until the first click; not set shows as unchecked.
  std::optional<CheckedState> default_state;
};

class CheckboxRenderer {
 public:
  std::optional<CheckboxProps> props;
  std::optional<CheckedState> state;
  loom::entity::WeakEntity<CheckboxRenderer> self;

  CheckedState shown() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

}  // namespace headless::components::checkbox
