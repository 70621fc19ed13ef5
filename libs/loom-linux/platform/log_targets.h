#pragma once
// The log targets the platform's files write under, named once.

#include <string_view>

namespace loom_linux::platform {

inline constexpr std::string_view kClipboardLog = "loom_linux::clipboard";
inline constexpr std::string_view kDisplayLog = "loom_linux::display";
inline constexpr std::string_view kEventsLog = "loom_linux::events";
inline constexpr std::string_view kKeyboardLog = "loom_linux::keyboard";
inline constexpr std::string_view kPlatformLog = "loom_linux::platform";

}  // namespace loom_linux::platform
