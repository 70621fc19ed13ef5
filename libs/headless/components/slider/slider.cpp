/*
 * Moves a slider's settings into its renderer entity and builds the boxes that draw it and take
 * its input. Handlers hold the entity weakly and pass pointer positions and key names to the
 * renderer, whose stored value then asks for a new draw. Drawing depends on a loop through layout:
 * the thumb and the filled range are placed from the track bounds of an earlier frame, a probe in
 * the track reports the present ones, and a difference leads to one more draw. Settings have to be
 * in the entity before its view renders, so request_layout moves them in first.
 */
#include "headless/components/slider/slider.h"

#include "headless/components/tooltip/tooltip.h"
#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "headless/components/element_state_entity.h"
#include "xlog/xlog.h"

namespace headless::components::slider {

namespace {
constexpr const char* kComponentName = "headless::components::slider::slider::Slider";
constexpr const char* kSliderTarget = "headless::components::slider::xrenderer";

using loom::components::Div;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::geometry::Pixels;
using loom::geometry::px;
using loom::style::StyleRefinement;

Length pixels(float v) { return Length(px(v)); }
Length full() { return Length(DefiniteLength::fraction(1)); }

void round_corners(StyleRefinement& r) {
  // Far more than half the side of a slider part, so the same value asks for full rounding at
  // every size the helpers below produce.
  const loom::geometry::AbsoluteLength full_radius(px(9999));
  r.corner_radii = {full_radius, full_radius, full_radius, full_radius};
}

// Placed by the value mapping: a vertical slider's top is its maximum
// unless inverted, so its thumb is measured from the bottom then.
void place_thumb(StyleRefinement& s, Axis axis, bool inverted, float pos) {
  // The inset puts the box's edge on the value and the margin of -8 pulls it back. At pos 40 the
  // edge lies at 32, so a thumb 16 px wide is centred on 40. The -5 works across the axis: such a
  // thumb is centred on a track 6 px thick, as -5 + 8 = 3.
  s.position = loom::style::Position::Absolute;
  if (axis == Axis::Horizontal) {
    if (!inverted) {
      s.inset.left = pixels(pos);
      s.margin.left = pixels(-8);
      s.inset.top = pixels(-5);
    } else {
      // Inverted, pos counts from the right edge, so both the inset and the margin have to change
      // sides together.
      s.inset.right = pixels(pos);
      s.margin.right = pixels(-8);
      s.inset.bottom = pixels(-5);
    }
  } else if (!inverted) {
    s.inset.bottom = pixels(pos);
    s.margin.bottom = pixels(-8);
    s.inset.left = pixels(-5);
  } else {
    s.inset.top = pixels(pos);
    s.margin.top = pixels(-8);
    s.inset.right = pixels(-5);
  }
}

bool same_bounds(const loom::geometry::Bounds<Pixels>& a, const loom::geometry::Bounds<Pixels>& b) {
  // Exact comparison is intended to catch the smallest shift: the result decides whether the thumb
  // must be placed again, and unchanged bounds compare equal, which ends the redraws.
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

SliderRenderer make_renderer(loom::app::Context<SliderRenderer>& cx) {
  SliderRenderer r;
  // The entity keeps only a weak handle to itself. A strong one would keep it alive after its
  // owner dropped it.
  r.self = cx.weak_entity();
  return r;
}
}  // namespace

loom::entity::Entity<SliderRenderer> new_slider_renderer(loom::app::App& app) {
  // The new entity has no props yet. Until a slider's request_layout has filled them, calls that
  // go through settings(), such as current_value(), panic.
  return app.new_entity<SliderRenderer>(make_renderer);
}

Slider Slider::make(loom::element::ElementId id) {
  Slider s;
  // The base has to exist before the id can be stored in it; request_layout later reads the id
  // back from there.
  s.props.base.emplace();
  s.props.base->element_id = std::move(id);
  return s;
}

loom::element::AnyElement Slider::into_element() && { return loom::element::make_element(std::move(*this)); }

// One constant name for every slider. What tells sliders apart is the id in props.base, which
// request_layout uses as the key of the element state.
std::optional<loom::element::ElementId> Slider::id() const { return loom::element::ElementId::name(kComponentName); }

std::pair<loom::element::LayoutId, Slider::RequestLayoutState> Slider::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  // Copied out before the update below moves props away, base included.
  std::optional<loom::element::ElementId> own = props.base ? props.base->element_id : std::nullopt;
  // A renderer given by the owner wins; otherwise the entity comes from element state under the
  // slider's id, or under the integer 0 when it has none.
  loom::entity::Entity<SliderRenderer> handle =
      renderer ? *renderer
               : components::element_state_entity<SliderRenderer>(own ? *own : loom::element::ElementId::integer(0),
                                                                   window, app);
  app.update_entity(handle, [&](SliderRenderer& r, loom::app::Context<SliderRenderer>& cx) {
    // An entity that did not come from make_renderer may still lack its own handle, and render
    // copies that handle into every listener.
    if (!r.self.upgrade()) r.self = cx.weak_entity();
    // Only the settings are replaced. The value and the track bounds stay in the entity from frame
    // to frame, so default_value counts only until a first value is stored.
    r.props = std::move(props);
  });
  return layout_child(loom::components::AnyView::from(handle).into_element(), window, app);
}

loom::element::AnyElement SliderRenderer::render(loom::window::Window&, loom::app::App&) {
  // The cast lets render move the base out of the settings further down; the props member itself
  // is not const, so writing through it is well defined.
  SliderProps& p = *const_cast<SliderProps*>(&settings());
  const Axis axis = p.orientation;
  const bool horizontal = axis == Axis::Horizontal;
  const float current = current_value();
  // Measured on the bounds last reported by the probe. With the value halfway and a track of 200
  // px this is 100; if the track has since been resized, the next draw corrects it.
  const float pos = thumb_offset();
  const auto weak = self;
  const loom::entity::EntityId my_id = weak.entity_id();

  // The thumb.
  Div thumb =
      loom::components::div()
          .with_id(loom::element::ElementId::name("Thumb"))
          .on_drag(ThumbDrag {my_id},
                   [my_id](loom::geometry::Point<Pixels>, loom::window::Window& w,
                           loom::app::App& app) -> loom::window::ViewBuilder {
                     // Keeps the event that starts the drag from reaching further handlers.
                     w.stop_propagation();
                     // The drag needs a view to follow the pointer. This one renders empty, as the
                     // thumb itself moves with the value.
                     auto view = app.new_entity<ThumbDrag>([my_id](loom::app::Context<ThumbDrag>&) { return ThumbDrag {my_id}; });
                     return loom::components::AnyView::from(view).builder();
                   })
          .on_mouse_move([weak, my_id](const loom::window::MouseMoveEvent& e, loom::window::DispatchPhase phase,
                                       const loom::window::Hitbox&, loom::window::Window&, loom::app::App& app) {
            // Taken in the capture phase with the hitbox ignored, so the value goes on following
            // the pointer after it has left the thumb. Positions beyond the track are clamped to
            // its ends later.
            if (phase != loom::window::DispatchPhase::Capture) return;
            const loom::window::AnyDrag* drag = app.active_drag();
            if (!drag) return;
            const ThumbDrag* payload = drag->get<ThumbDrag>();
            if (!payload || payload->renderer_id != my_id) return;  // another kind of drag, or another slider's
            (void)weak.update(app, [&](SliderRenderer& r, loom::app::Context<SliderRenderer>& cx) {
              r.set_from_position(e.position, cx);
            });
          });
  place_thumb(*thumb.interactivity.base_style, axis, p.inverted, pos);
  if (p.show_value) {
    // The text is fixed at render time. It keeps up with the value because storing one notifies
    // the entity, which renders again.
    thumb.interactivity.tooltip =
        tooltip::text_tooltip_builder(xstd::SharedString(loom::geometry::shortest_decimal(current)));
  }
  // Comes after place_thumb, so a kit's modifier that sets the same field overrides the placement.
  loom::style::refine_with_fold(*thumb.interactivity.base_style, p.thumb_style_modifiers);

  // The outer box, from the element base.
  Div outer;
  if (p.base) {
    outer.interactivity = std::move(*p.base);
    // A moved-from optional still counts as filled. Without the reset, another render before new
    // settings arrive would move the emptied base a second time.
    p.base.reset();
  }
  {
    auto& s = *outer.interactivity.base_style;
    // Written after the owner's base has been moved in, so these replace any flex values it
    // carried. Growing from a basis of 0, the box takes its share of the parent's free space.
    s.flex_grow = 1;
    s.flex_shrink = 1;
    s.flex_basis = Length(DefiniteLength::fraction(0));
    if (!horizontal) {
      s.display = loom::style::Display::Flex;
      s.align_items = loom::style::AlignItems::Center;
      s.justify_content = loom::style::AlignContent::Center;
    }
  }

  // The root box: the kit's modifiers beneath its own settings.
  Div root;
  {
    StyleRefinement own;
    own.display = loom::style::Display::Flex;
    own.flex_direction = loom::style::FlexDirection::Column;
    own.align_items = loom::style::AlignItems::Center;
    own.justify_content = loom::style::AlignContent::Center;
    auto base = loom::style::fold_style_modifiers(p.root_style_modifiers);
    base.refine(own);
    *root.interactivity.base_style = std::move(base);
    // The name is on the root box, which also takes the press, not on the track div inside it.
    root.interactivity.bounds_name = "SliderTrack";
  }
  if (!p.disabled) {
    // The keys reach the outer box once it holds the focus (a tab stop the
    // owner made it, or a press on it).
    outer.interactivity.key_down_listeners.push_back(
        [weak](const loom::window::KeyDownEvent& e, loom::window::DispatchPhase phase, loom::window::Window& w, loom::app::App& app) {
          // Listeners are called for more than one phase; without this test a single press could
          // move the value twice.
          if (phase != loom::window::DispatchPhase::Bubble) return;
          // Combinations with a modifier are left to other handlers.
          if (e.keystroke.modifiers.any()) return;
          bool moved = false;
          (void)weak.update(app, [&](SliderRenderer& r, loom::app::Context<SliderRenderer>& cx) {
            moved = r.set_from_key(e.keystroke.key, cx);
          });
          // Stays false for a key the slider does not know, or when the entity is gone, so the
          // event travels on. A known key is consumed even when the value is already at its end.
          if (moved) w.stop_propagation();
        });
    // Listening on the root box lets a press beside the track count too. The value still comes
    // from the track's bounds, so only the distance along the axis matters.
    root.interactivity.mouse_down_listeners.push_back([weak](const loom::window::MouseDownEvent& e, loom::window::DispatchPhase phase,
                                                const loom::window::Hitbox& hitbox, loom::window::Window& w,
                                                loom::app::App& app) {
      if (phase != loom::window::DispatchPhase::Bubble || e.button != loom::window::MouseButton::Left ||
          !w.is_hovered(hitbox.id)) {
        return;
      }
      XLOG_DEBUG(kSliderTarget, "mouse_down_position=({}, {})", e.position.x.value, e.position.y.value);
      (void)weak.update(app, [&](SliderRenderer& r, loom::app::Context<SliderRenderer>& cx) {
        r.set_from_position(e.position, cx);
      });
    });
  }

  // The track, whose first child spans it to report its bounds.
  Div track;
  *track.interactivity.base_style = loom::style::fold_style_modifiers(p.track_style_modifiers);
  // Absolute, so it takes no room from its siblings, and as large as the track, so its bounds are
  // the track's.
  Div probe = loom::components::div().style([](StyleRefinement& s) {
    s.position = loom::style::Position::Absolute;
    s.size.width = full();
    s.size.height = full();
  });
  track.children_prepainted = [weak](const std::vector<loom::geometry::Bounds<Pixels>>& bounds, loom::window::Window& w,
                                     loom::app::App& app) {
    if (bounds.empty()) return;
    // The first entry belongs to the probe, which depends on the order in which the children are
    // pushed below.
    const auto reported = bounds.front();
    bool changed = false;
    (void)weak.update(app, [&](SliderRenderer& r, loom::app::Context<SliderRenderer>&) {
      changed = !same_bounds(r.track_bounds, reported);
      r.track_bounds = reported;
    });
    // NOTE: the thumb was placed from the old bounds; draw once more.
    if (changed) {
      const auto id = weak.entity_id();
      // Only the id is captured, so the pending callback does not keep the entity alive. The
      // redraws stop once a frame reports the same bounds as the one before.
      w.on_next_frame([id](loom::window::Window&, loom::app::App& a) { a.notify(id); });
    }
  };

  Div range;
  {
    auto& s = *range.interactivity.base_style;
    s = loom::style::fold_style_modifiers(p.range_style_modifiers);
    // A placed range grows from where the value starts, as the thumb moves
    // away from it: the far edge of an inverted slider.
    if (p.inverted && s.position == loom::style::Position::Absolute) {
      if (horizontal) {
        // range_placement anchors the range on the left, and that inset must go or it would
        // compete with the right one. At pos 60 the range then covers the last 60 px, up to the
        // thumb, whose right inset is 60 as well.
        s.inset.left.reset();
        s.inset.right = pixels(0);
      } else {
        s.inset.bottom.reset();
        s.inset.top = pixels(0);
      }
    }
    // Set after the kit's modifiers, so a kit cannot override the filled length.
    s.size.width = horizontal ? pixels(pos) : full();
    s.size.height = horizontal ? full() : pixels(pos);
  }

  // The probe has to stay first for the bounds report, and the thumb last so that it is painted
  // over the range.
  track.children.push_back(std::move(probe).into_element());
  track.children.push_back(std::move(range).into_element());
  track.children.push_back(std::move(thumb).into_element());
  root.children.push_back(std::move(track).into_element());
  outer.children.push_back(std::move(root).into_element());
  return std::move(outer).into_element();
}

StyleRefinement root_box_shape(StyleRefinement r, bool horizontal, float a, float b) {
  if (horizontal) {
    r.size.width = full();
    r.size.height = pixels(a + b);
    r.align_items = loom::style::AlignItems::Center;
  } else {
    r.size.width = pixels(a + b);
    r.size.height = full();
    r.justify_content = loom::style::AlignContent::Center;
  }
  return r;
}

StyleRefinement range_placement(StyleRefinement r, bool horizontal) {
  r.position = loom::style::Position::Absolute;
  // One anchor serves both axes: a horizontal range grows rightwards from the left edge, a
  // vertical one upwards from the bottom.
  r.inset.bottom = pixels(0);
  r.inset.left = pixels(0);
  (void)horizontal;
  round_corners(r);
  return r;
}

StyleRefinement thumb_shape(StyleRefinement r, float a, float b) {
  // With a + b = 10 this gives 16 px, the size that the 8 px margin in place_thumb centres on the
  // value. Other sums sit off centre unless a modifier corrects the margin.
  r.size.width = pixels(a + b + 6);
  r.size.height = pixels(a + b + 6);
  round_corners(r);
  return r;
}

StyleRefinement track_shape(StyleRefinement r, bool horizontal, float t) {
  r.position = loom::style::Position::Relative;
  if (horizontal) {
    r.size.width = full();
    // Equal minimum and maximum pin the thickness, so a flex parent can neither stretch nor shrink
    // it.
    r.min_size.height = pixels(t);
    r.max_size.height = pixels(t);
  } else {
    r.size.height = full();
    r.min_size.width = pixels(t);
    r.max_size.width = pixels(t);
  }
  round_corners(r);
  return r;
}

}  // namespace headless::components::slider
