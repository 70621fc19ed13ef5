#pragma once
// The settings window's state: which tab shows (its own entity, so that the
// sidebar's click redraws the window through its notification) and the
// inset the sidebar and the sections keep above and below.

#include <array>
#include <cstdint>
#include <string_view>

#include "loom/app/app.h"

namespace quorvel_ai_chat::windows::settings_window {

struct SettingsContentTab {
  enum class Value : std::uint8_t { General = 0, AIProviders = 1, Prompts = 2 };
  Value value { Value::General };
};

// The tabs in the sidebar's order.
inline constexpr std::array<SettingsContentTab::Value, 3> kSettingsContentTabs {
    SettingsContentTab::Value::General, SettingsContentTab::Value::AIProviders, SettingsContentTab::Value::Prompts};

// "General", "AI Providers", "Prompts".
constexpr std::string_view settings_content_tab_label(SettingsContentTab::Value tab) {
  switch (tab) {
    case SettingsContentTab::Value::General: return "General";
    case SettingsContentTab::Value::AIProviders: return "AI Providers";
    case SettingsContentTab::Value::Prompts: return "Prompts";
  }
  return "General";
}

struct SettingsWindowState {
  loom::app::Entity<SettingsContentTab> content_tab;
  // Pixels; 0, and nothing changes it.
  float vertical_inset { 0 };
};

}  // namespace quorvel_ai_chat::windows::settings_window
