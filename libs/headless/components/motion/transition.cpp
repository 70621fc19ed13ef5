/*
 * Supplies the quadratic ease-in-out curve, built once on first use, and the tween that carries
 * it.
 */
#include "headless/components/motion/transition.h"

namespace headless::components::motion {

float ease_in_out_quad_at(float t) {
  // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
  if (t < 0.5f) return 2.0f * t * t;
  const float u = 2.0f - 2.0f * t;
  return 1.0f - u * u / 2.0f;
}

const Easing& ease_in_out_quad() {
  static const Easing curve(ease_in_out_quad_at);
  return curve;
}

Tween ease_in_out_tween(float seconds) {
  Tween tween;
  tween.easing = ease_in_out_quad();
  tween.duration = seconds;
  return tween;
}

}  // namespace headless::components::motion
