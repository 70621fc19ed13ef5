/*
 * Turns message content into the two forms that requests need. Both conversions treat a plain text
 * on a short path of its own and otherwise walk the list part by part, keeping the order and
 * silently dropping kinds they cannot carry, so a list can come out empty. Removing blank items is
 * a separate step, non_empty_items, which the conversions do not run themselves.
 */
#include "ai/provider/google_ai/content_conversion.h"

#include <type_traits>

namespace ai::provider::google_ai {

std::optional<language_model::Part> parts_from_content(const ai::Part& part) {
  if (const auto* text = std::get_if<ai::TextPart>(&part)) return language_model::TextPart { .text = text->text };
  if (const auto* file = std::get_if<ai::Base64FilePart>(&part)) {
    return language_model::InlineDataPart {
      .inline_data = { .mime_type = "image/png", .data = file->base64_file.base64 },
      .thought_signature = xstd::SharedString::from_static(kThoughtSignaturePlaceholder),
    };
  }
  return std::nullopt;
}

language_model::Content google_content_from_message(const ai::Content& content) {
  language_model::Content out;
  out.role = language_model::Role::User;
  if (const auto* text = content.text()) {
    out.parts.push_back(language_model::TextPart { .text = *text });
    return out;
  }
  // Content without a text is taken to hold a list, so parts() is dereferenced without a check.
  for (const ai::Part& part : *content.parts()) {
    if (auto converted = parts_from_content(part)) out.parts.push_back(std::move(*converted));
  }
  return out;
}

ChatContent chat_completions_content(const ai::Content& content) {
  if (const auto* text = content.text()) return *text;
  std::vector<ChatContentItem> items;
  for (const ai::Part& part : *content.parts()) {
    if (const auto* text = std::get_if<ai::TextPart>(&part))
      items.emplace_back(ChatTextItem { text->text });
    else if (const auto* file = std::get_if<ai::Base64FilePart>(&part))
      items.emplace_back(ChatImageItem { file->base64_file.base64 });
  }
  return items;
}

std::vector<ChatContentItem> non_empty_items(const std::vector<ChatContentItem>& items) {
  std::vector<ChatContentItem> out;
  for (const auto& item : items) {
    // The two item types name their payload differently, so the branch is picked at compile time.
    // Items "", "a" and an image with no data leave just "a".
    const bool empty = std::visit(
        [](const auto& i) {
          if constexpr (std::is_same_v<std::decay_t<decltype(i)>, ChatTextItem>)
            return i.text.view().empty();
          else
            return i.base64.view().empty();
        },
        item);
    if (!empty) out.push_back(item);
  }
  return out;
}

}  // namespace ai::provider::google_ai
