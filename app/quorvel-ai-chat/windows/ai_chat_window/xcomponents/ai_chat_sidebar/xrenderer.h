#pragma once
// AIChatSidebarRenderer: the sidebar's lasting part: the search text and
// the list it shows, already filtered and ordered. The list is recomputed
// on three occasions only: when the sidebar first draws, on every edit of
// the search field and whenever the window's preview list is told of a
// change; frames draw the stored copy.
//
// Order: temporary first, then starred, then the rest; within a group the
// window's order (most recently updated first), or, while a search is
// active, the best match first (smart-case fuzzy match on the name).
//
//   auto shown = filter_conversation_previews(previews, "plan");

#include <optional>
#include <vector>

#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "models/conversation_preview.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xrenderer {

inline constexpr std::string_view kTarget = "quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xrenderer";

struct AIChatSidebarRenderer {
  std::optional<xstd::SharedString> search_text;
  std::vector<models::ConversationPreview> conversation_previews;
  // The observation of the window's preview list, made on the first frame.
  std::optional<loom::app::Subscription> conversation_preview_vec_subscription;
  // The search field's text input and its observation.
  std::optional<loom::app::Entity<headless::components::text_input::TextInputRenderer>> search_input;
  std::optional<loom::app::Subscription> search_subscription;
};

// The copies to show, in order, from the previews in the window's order.
std::vector<models::ConversationPreview> filter_conversation_previews(std::vector<models::ConversationPreview> previews,
                                                                      const std::optional<xstd::SharedString>& search_text);

// Recomputes the renderer's list from the window's previews.
void update_conversation_previews(AIChatSidebarRenderer& renderer, const loom::app::Entity<AIChatWindowState>& window_state,
                                  loom::app::App& app);

// The debug form of a list: [Conversation { id: 1, name: Some("a"), ... }, ...].
std::string debug_previews(const std::vector<models::ConversationPreview>& previews);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xrenderer
