/*
 * Works out which conversations the sidebar shows and in what order. update_conversation_previews
 * copies the previews out of the window's entities, passes the copies through
 * filter_conversation_previews with the current search text and stores the result in the renderer.
 * Filtering changes only those copies, so the window's own list and its order stay as they were.
 * The remaining functions render values for the debug log.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/xrenderer.h"

#include <algorithm>

#include <fmt/format.h>

#include "fuzzy-matcher/fuzzy_matcher.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xrenderer {

using models::ConversationPreview;

namespace {

std::string debug_text(const std::optional<xstd::SharedString>& text) {
  return text ? fmt::format("Some(\"{}\")", text->view()) : std::string("None");
}

std::string debug_flag(const std::optional<bool>& flag) {
  return flag ? fmt::format("Some({})", *flag) : std::string("None");
}

// The group a preview sorts into: temporary 0, starred 1, the rest 2.
int group_of(const ConversationPreview& p) {
  if (p.is_temporary == true) return 0;
  if (p.is_pinned == true) return 1;
  return 2;
}

}  // namespace

std::vector<ConversationPreview> filter_conversation_previews(std::vector<ConversationPreview> previews,
                                                              const std::optional<xstd::SharedString>& search_text) {
  // The order is decided on small keys and the previews moved once into it.
  struct Key {
    int group;
    std::int64_t score;
    std::uint32_t index;
  };
  // An empty search text counts as no search, so clearing the field brings back the whole list.
  const bool searching = search_text && search_text->size() != 0;
  std::vector<Key> keys;
  keys.reserve(previews.size());
  fuzzy_matcher::FuzzyMatcher matcher;
  for (std::uint32_t i = 0; i < previews.size(); ++i) {
    auto& p = previews[i];
    if (searching) {
      // A preview without a name is matched as an empty string, so the matcher decides whether it
      // stays.
      std::string_view name = p.name ? p.name->view() : std::string_view();
      auto score = matcher.fuzzy_match(name, search_text->view());
      if (!score) continue;
      p.score = *score;
    }
    keys.push_back({group_of(p), p.score, i});
  }
  // Stable: equal keys keep the stored order.
  std::sort(keys.begin(), keys.end(), [searching](const Key& a, const Key& b) {
    // With a search on, keys {2, 90, 0}, {1, 40, 1} and {2, 90, 2} come out as indexes 1, 0, 2:
    // the group outranks the better score, and the index settles the tie. That last comparison
    // gives the stable order, which std::sort alone does not promise.
    if (a.group != b.group) return a.group < b.group;
    if (searching && a.score != b.score) return a.score > b.score;
    return a.index < b.index;
  });
  std::vector<ConversationPreview> out;
  out.reserve(keys.size());
  // Each index occurs in one key at most, so no preview is moved from twice.
  for (const Key& k : keys) out.push_back(std::move(previews[k.index]));
  return out;
}

std::string debug_previews(const std::vector<ConversationPreview>& previews) {
  std::string out = "[";
  for (std::size_t i = 0; i < previews.size(); ++i) {
    const auto& p = previews[i];
    if (i) out += ", ";
    out += fmt::format("Conversation {{ id: {}, name: {}, provider_id: {}, is_temporary: {}, is_pinned: {} }}", p.id,
                       debug_text(p.name), debug_text(p.provider_id), debug_flag(p.is_temporary), debug_flag(p.is_pinned));
  }
  return out + "]";
}

void update_conversation_previews(AIChatSidebarRenderer& renderer, const loom::app::Entity<AIChatWindowState>& window_state,
                                  loom::app::App& app) {
  const std::optional<xstd::SharedString> search_text = renderer.search_text;
  XLOG_DEBUG(kTarget, "search_text={}", debug_text(search_text));
  const auto& list = window_state.read(app).conversation_preview_vec_entity.read(app);
  std::vector<ConversationPreview> copies;
  copies.reserve(list.size());
  for (const auto& p : list) copies.push_back(p.read(app));
  renderer.conversation_previews = filter_conversation_previews(std::move(copies), search_text);
  // The list is logged only during a search.
  if (search_text && search_text->size() != 0) {
    XLOG_DEBUG(kTarget, "conversation_previews={}", debug_previews(renderer.conversation_previews));
  }
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xrenderer
