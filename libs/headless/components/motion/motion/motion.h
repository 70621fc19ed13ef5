#pragma once
// Motion: the element that animates the style of one box, its child. The
// owner gives a base target, optional variants picked by gesture states,
// initial values for the first appearance, transitions and callbacks; the
// animated values live in a MotionRenderer kept in element state, whose
// view re-targets them, steps them once a frame, writes them into the
// child's style and asks for the next frame while anything moves. Start and
// completion are reported one frame late: a value that settles during a
// frame's step is seen at rest in the next frame.
//
//   auto m = Motion::from(std::move(panel));
//   m.settings.initial[MotionProperty::Opacity] = 0;
//   m.settings.animate.values[MotionProperty::Opacity] = 1;
//   parent.child(std::move(m).into_element());

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/motion/xhelper/motion_style.h"
#include "loom/components/delegating_element.h"
#include "loom/components/div.h"
#include "loom/entity/any_entity.h"

namespace headless::components::motion {

struct MotionGestureState {
  std::optional<std::string> name;
  bool active { false };
  std::uint8_t kind { 0 };  // 0 to 7: 0 names the default variant, 6 the override, 7 none
};

class MotionRenderer;

struct MotionSettings {
  std::optional<loom::element::ElementId> element_id;
  std::optional<loom::components::Div> child;
  std::vector<MotionGestureState> gestures;
  std::array<std::optional<std::string>, 7> variant_names {};
  bool use_override { false };
  MotionTarget animate;
  std::optional<Transition> transition;
  TransitionMap transitions;
  std::map<std::string, MotionVariant> variants;
  std::shared_ptr<std::function<void(loom::window::Window&, loom::app::App&)>> on_start;
  std::shared_ptr<std::function<void(MotionRenderer&, loom::app::App&)>> on_complete;
  // Put in place on the first layout only.
  MotionStyleValues initial;
};

// The variant the settings select, or none.
const MotionVariant* select_variant(const MotionSettings& settings);

class MotionRenderer {
 public:
  std::optional<MotionSettings> settings;
  std::optional<MotionStyle> style;
  bool was_animating { false };
  // Every render first puts each value at its target; an owner's
  // completion callback may set it, so later changes snap.
  bool instant { false };

  // The first layout: values for the properties the first resolved target
  // names, at their rest values, then at their initial ones.
  void initialise(const MotionSettings& settings, loom::platform::Instant now, loom::app::App& app);
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

class Motion : public loom::components::DelegatingElement {
 public:

  MotionSettings settings;
  std::optional<loom::entity::Entity<MotionRenderer>> renderer;

  // A Motion around `child`, with the same code-location id on every call.
  static Motion from(loom::components::Div child);
  Motion&& transition_for(MotionProperty property, Transition transition) && {
    settings.transitions.insert_or_assign(property, std::move(transition));
    return std::move(*this);
  }
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

}  // namespace headless::components::motion
