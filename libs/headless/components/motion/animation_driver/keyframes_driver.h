#pragma once
// The keyframes driver: a list of values with offsets and per-segment
// easings, timed like a tween without a start delay.

#include <memory>

#include "headless/components/motion/animation_driver/animation_driver.h"

namespace headless::components::motion {

// An empty list runs from `from` to `to`, one value k from `from` to k.
std::unique_ptr<AnimationDriver> make_keyframes_driver(const Keyframes& keyframes, float from, float to, Instant now);

}  // namespace headless::components::motion
