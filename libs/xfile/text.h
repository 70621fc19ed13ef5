#pragma once
#include "xfile/detect.h"

namespace xfile::text {

// True when the whole buffer is valid UTF-8 (a buffer that ends inside a
// character is not; the empty buffer is); logs the answer.
bool is_text_file(Bytes bytes);

}  // namespace xfile::text
