#pragma once
// Modal prompts of a window: a level, a message, an optional detail and the
// answer buttons. The window keeps one prompt at a time; a new one drops the
// earlier, whose receiver then yields nothing.
//
//   auto answer = window.prompt(PromptLevel::Info, "Delete?", std::nullopt, {"ok", "cancel"}, app);
//   std::optional<std::size_t> index = co_await answer;  // the chosen button

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/oneshot.h"

namespace loom::window {

enum class PromptLevel : std::uint8_t { Info, Warning, Critical };

enum class PromptButtonKind : std::uint8_t { Ok, Cancel, Other };

struct PromptButton {
  PromptButtonKind kind { PromptButtonKind::Other };
  std::string label;

  // "ok" and "cancel" (exactly, case-sensitive) name the standard buttons;
  // any other label is a custom button with that text.
  static PromptButton from_label(std::string label);
  friend bool operator==(const PromptButton&, const PromptButton&) = default;
};

struct PromptRequest {
  PromptLevel level { PromptLevel::Info };
  std::string message;
  std::optional<std::string> detail;
  std::vector<PromptButton> buttons;
};

// The prompt a window shows, until it is answered or replaced.
struct ActivePrompt {
  PromptRequest request;
  scheduler::Sender<std::size_t> answer;
};

}  // namespace loom::window
