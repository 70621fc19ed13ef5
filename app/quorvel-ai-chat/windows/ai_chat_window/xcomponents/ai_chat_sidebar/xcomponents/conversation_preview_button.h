#pragma once
// ConversationPreviewButton: one row of the sidebar: the provider's icon,
// the name ("Untitled" without one, cut with an ellipsis, the whole name
// in a tooltip) and a mark (a ghost for a temporary conversation, else a
// star for a starred one), selected while the conversation is open. Its
// menu opens with the secondary button at the pointer, or with shift-F10
// or the menu key on a focused row: "Star" or "Unstar", "Rename" and a
// Danger "Delete".
//
//   ConversationPreviewButton row {std::move(button), window_state, preview.id, preview.name, icon};
//   list.child(std::move(row).into_element());

#include <cstdint>
#include <optional>

#include "headless/components/component.h"
#include "headless/components/popover/popover_content.h"
#include "loom/app/app.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/menu/menu_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xcomponents::conversation_preview_button {

inline constexpr std::string_view kTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xcomponents::conversation_preview_button";

// What the row's menu is built from, taken when the row was drawn.
struct MenuState {
  loom::app::Entity<AIChatWindowState> window_state;
  std::int64_t conversation_id { 0 };
  bool is_pinned { false };
};

// The menu: "Star"/"Unstar", "Rename", "Delete" (Danger), at least 8 rem wide.
loom::app::Entity<quorvel_ui::components::menu::MenuContent> conversation_menu(const MenuState& state, loom::app::App& app);

class ConversationPreviewButton : public headless::components::Component<ConversationPreviewButton> {
 public:
  ConversationPreviewButton(quorvel_ui::components::button::Button button, loom::app::Entity<AIChatWindowState> window_state,
                            std::int64_t id, std::optional<xstd::SharedString> name,
                            std::optional<loom::element::AnyElement> icon)
      : m_button(std::move(button)),
        m_window_state(std::move(window_state)),
        m_id(id),
        m_name(std::move(name)),
        m_icon(std::move(icon)) {}

  // Keyed by the conversation, so each row keeps its own menu state.
  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  quorvel_ui::components::button::Button m_button;
  loom::app::Entity<AIChatWindowState> m_window_state;
  std::int64_t m_id;
  std::optional<xstd::SharedString> m_name;
  std::optional<loom::element::AnyElement> m_icon;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xcomponents::conversation_preview_button
