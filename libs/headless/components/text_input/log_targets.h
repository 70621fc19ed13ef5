#pragma once
// The log targets the text input's files write under, named once.

namespace headless::components::text_input {

inline constexpr const char* kElementTarget = "headless::components::text_input::xelement";
inline constexpr const char* kInputHandlerTarget = "headless::components::text_input::xrenderer::input_handler";
inline constexpr const char* kTextTarget = "headless::components::text_input::xrenderer::text";
inline constexpr const char* kSelectionTarget = "headless::components::text_input::xrenderer::text_selection";

}  // namespace headless::components::text_input
