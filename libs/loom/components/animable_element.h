#pragma once
// AnimableElement: a div animated for a fixed time rather than by motion
// values. Its start instant lives in element state under its id, so the
// animation runs on across frames while the element is drawn with the same
// id; each frame gives the child the eased progress, through an animator or
// as a mix of two style refinements, and asks for the next frame until the
// animation is done (never, when it repeats).
//
//   auto fading = components::AnimableElement::wrap(ElementId::name("Checkbox"), std::move(mark),
//                                                   components::Animation::lasting(0.15f))
//                     .with_animator([](Div d, float t, Window&, App&) {
//                       return std::move(d).style([t](StyleRefinement& s) { s.opacity = t; });
//                     });

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "loom/components/delegating_element.h"
#include "loom/components/div.h"
#include "loom/platform/dispatcher.h"

namespace loom::components {

// A shared easing curve from progress in [0, 1] to eased progress; the
// empty curve is linear.
class Easing {
 public:
  Easing() = default;
  explicit Easing(std::function<float(float)> curve)
      : m_curve(std::make_shared<const std::function<float(float)>>(std::move(curve))) {}
  float operator()(float t) const { return m_curve ? (*m_curve)(t) : t; }
  bool is_linear() const { return m_curve == nullptr; }
  friend bool operator==(const Easing& a, const Easing& b) { return a.m_curve == b.m_curve; }

 private:
  std::shared_ptr<const std::function<float(float)>> m_curve;
};

struct Animation {
  // Seconds; none lays the child out unchanged.
  std::optional<float> duration { 1.0f };
  bool repeat { false };
  // With repeat: forwards, then backwards.
  bool oscillate { false };
  Easing easing;

  static Animation lasting(float seconds) {
    Animation a;
    a.duration = seconds;
    return a;
  }
  Animation&& repeating() && {
    repeat = true;
    return std::move(*this);
  }
};

// The progress of an animation `elapsed` seconds after its start, before
// easing, and whether it is done.
struct AnimationProgress {
  float t { 0 };
  bool done { false };
};
AnimationProgress animation_progress(const Animation& animation, float elapsed);

// The refinement between `from` and `to` at `t`: a field set in both is
// mixed (lengths, edges, corners, colours in RGBA, transforms, opacity;
// fields that cannot be mixed keep `from`), a field set only in `from`
// keeps it, every other field stays unset.
style::StyleRefinement mix_refinements(const style::StyleRefinement& from, const style::StyleRefinement& to, float t);

struct AnimationElementState {
  platform::Instant start {};
};

class AnimableElement : public DelegatingElement {
 public:
  using Animator = std::function<Div(Div, float eased, Window&, app::App&)>;
  using OnComplete = std::function<void(Window&, app::App&)>;

  std::optional<element::ElementId> element_id;
  Div child;
  Animation animation;
  std::optional<std::pair<style::StyleRefinement, style::StyleRefinement>> style_pair;
  Animator animator;
  OnComplete on_complete;

  static AnimableElement wrap(element::ElementId id, Div child, Animation animation) {
    AnimableElement e;
    e.element_id = std::move(id);
    e.child = std::move(child);
    e.animation = std::move(animation);
    return e;
  }
  AnimableElement&& with_animator(Animator f) && {
    animator = std::move(f);
    return std::move(*this);
  }
  AnimableElement&& with_styles(style::StyleRefinement from, style::StyleRefinement to) && {
    style_pair.emplace(std::move(from), std::move(to));
    return std::move(*this);
  }
  AnimableElement&& with_on_complete(OnComplete f) && {
    on_complete = std::move(f);
    return std::move(*this);
  }
  element::AnyElement into_element() && { return element::make_element(std::move(*this)); }

  std::optional<element::ElementId> id() const { return element_id; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<GlobalElementId>& id,
                                                                  Window& window, app::App& app);
};

}  // namespace loom::components
