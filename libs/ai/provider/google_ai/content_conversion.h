#pragma once
// Message content in the forms that requests carry it: the Google AI parts
// of one message, and the text and image items of a chat-completions
// message. Only text parts and base64 images are sent; attached files,
// links, remote files and byte streams are left out.
//
//   auto google = google_content_from_message(message.content);  // role User; the caller sets Model
//   auto items = chat_completions_content(message.content);

#include <optional>
#include <variant>
#include <vector>

#include "ai/message_content.h"
#include "ai/provider/google_ai/language_model/content.h"
#include "xstd/shared_string.h"

namespace ai::provider::google_ai {

// Every inline image sent carries this placeholder as its part-level thought
// signature: images that earlier replies returned have lost their own.
inline constexpr std::string_view kThoughtSignaturePlaceholder = "mtpe_lprqxcb_chcczaelj_eqphbictg";

// One message part as a Google AI part: a text part as a text part, a base64
// file as an inline "image/png" part (whatever the image's real format),
// nothing for every other kind.
std::optional<language_model::Part> parts_from_content(const ai::Part& part);

// One message as a Google AI content record with the role User: a plain
// text gives one text part (also when empty); a list gives its converted
// parts in order (possibly none).
language_model::Content google_content_from_message(const ai::Content& content);

// A chat-completions content value: the text itself, or a list of text and
// image (base64) items.
struct ChatTextItem {
  xstd::SharedString text {};
  bool operator==(const ChatTextItem&) const = default;
};
struct ChatImageItem {
  xstd::SharedString base64 {};
  bool operator==(const ChatImageItem&) const = default;
};
using ChatContentItem = std::variant<ChatTextItem, ChatImageItem>;
using ChatContent = std::variant<xstd::SharedString, std::vector<ChatContentItem>>;

ChatContent chat_completions_content(const ai::Content& content);
// The items whose text (or base64 text) is not empty, in order.
std::vector<ChatContentItem> non_empty_items(const std::vector<ChatContentItem>& items);

}  // namespace ai::provider::google_ai
