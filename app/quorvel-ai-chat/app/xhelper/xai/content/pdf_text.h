#pragma once
// The text of a PDF document in memory, page after page; the error names
// the reader's failure kind ("FormatError: ...", "PdfError: ...").

#include <span>
#include <string>

#include "xstd/result.h"

namespace quorvel_ai_chat::app::xhelper::xai::content {

xstd::Result<std::string> pdf_text(std::span<const std::uint8_t> bytes);

}  // namespace quorvel_ai_chat::app::xhelper::xai::content
