#pragma once
// compute_ai_content: a stored message content as a model reads it. Files
// are read from disk: images become base64, PDF and text files their text
// under the file's name; linked pages become markdown under their URL;
// parts that cannot be sent drop out. Never fails; the input is not changed.
//
//   "File name: notes.md:\n\nFile content: ..."
//   "Link url: http://host/\n\nLink content: # Title ..."

#include "ai/message_content.h"

namespace quorvel_ai_chat::app::xhelper::xai::content {

ai::Content compute_ai_content(const ai::Content& content);

}  // namespace quorvel_ai_chat::app::xhelper::xai::content
