#pragma once
// A message's content as the one markdown text that its row shows, the copy
// button copies and the bookmark list shows: text parts followed by a blank
// line, image, video and PDF files as tags the chat rich text turns into
// media (their class tells a user's file from an assistant's), fetched links
// as markdown links named by their page's title.
//
//   content_md(MessageRole::User, content);   // "see\n\n<img title=\"a.png\" src=\"file:///…\" class=\"user-content\" />\n\n"
//
// A single-text content is handed back as it is (the same shared handle,
// nothing copied), so a streamed reply costs nothing here per frame.

#include <string>
#include <string_view>

#include "ai/message_content.h"
#include "models/message/message.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::content {

inline constexpr std::string_view kContentMdTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::content::content_md";

// "user-content" or "assistant-content".
std::string_view content_class(models::message::MessageRole role);

xstd::SharedString content_md(models::message::MessageRole role, const ai::Content& content);

// A fetched link as a markdown line: "[label](url)\n", the label the title
// of the page's head (its character references decoded) or else the url,
// cut to 50 characters and "...".
std::string link_content_md(const ai::Link& link);

// The text to read aloud: the text parts and the link lines of the markdown,
// without the file tags (whose paths mean nothing when heard).
xstd::SharedString content_speech_text(const ai::Content& content);

// HTML character references (named ones ending in ";", decimal and
// hexadecimal numeric ones) replaced by their characters; anything else,
// and a number that names no character, stays as written.
std::string decode_character_references(std::string_view text);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::content
