/*
 * Reads a PDF held in memory with poppler and joins the text of its pages in order. The first
 * failure ends the call, so a page that cannot be made also discards the text gathered before it.
 */
#include "app/xhelper/xai/content/pdf_text.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>

namespace quorvel_ai_chat::app::xhelper::xai::content {
namespace {

// Poppler writes its complaints about broken files to stderr by default.
void quiet(const std::string&, void*) {}

}  // namespace

xstd::Result<std::string> pdf_text(std::span<const std::uint8_t> bytes) {
  // Poppler takes the length as an int, so a larger size must be turned away before the cast
  // below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return xstd::error("IoError: the document is too large");
  poppler::set_debug_error_function(quiet, nullptr);
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
  if (!doc) return xstd::error("FormatError: the document cannot be read");
  if (doc->is_locked()) return xstd::error("PdfError: the document is encrypted");
  std::string text;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) return xstd::error("PdfError: page " + std::to_string(i + 1) + " cannot be read");
    const poppler::byte_array utf8 = page->text().to_utf8();
    // A page without text adds no newline: pages "a", "" and "b" give "a", one newline and "b".
    if (!text.empty() && !utf8.empty()) text += '\n';
    text.append(utf8.data(), utf8.size());
  }
  return text;
}

}  // namespace quorvel_ai_chat::app::xhelper::xai::content
