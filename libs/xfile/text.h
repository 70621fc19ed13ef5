#pragma once
#include "xfile/detect.h"

namespace xfile::text {

// True when the whole buffer is valid UTF-8 (a buffer that ends inside a
// character is not; the empty buffer is); logs the answer.
bool is_text_file(Bytes bytes);
// The same for the head of a longer file (`cut`): a character that the end
// of the head cuts short still counts as text.
bool is_text_head(Bytes bytes, bool cut);

}  // namespace xfile::text
