/*
 * Rewrites a message's content, part by part, into parts that can be sent to a model. Plain text
 * content is returned as it is; otherwise each part goes through compute_ai_part, which reads
 * files from disk and converts linked pages, and gives nothing for a part that is to be left out.
 * The parts that remain keep their order.
 */
#include "app/xhelper/xai/content/compute_ai_content.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/xhelper/xai/content/html_markdown.h"
#include "app/xhelper/xai/content/pdf_text.h"
#include "xfile/image.h"
#include "xfile/pdf.h"
#include "xfile/text.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"
#include "xstd/base64.h"

namespace quorvel_ai_chat::app::xhelper::xai::content {
namespace {

constexpr std::string_view kTarget = "quorvel_ai_chat::app::xhelper::xai::content";

// An empty file gives an empty vector, while one that cannot be opened gives nullopt.
std::optional<std::vector<std::uint8_t>> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

ai::Part file_text(const std::optional<xstd::SharedString>& name, std::string_view text) {
  std::string out = "File name: ";
  // Without a name the line reads "File name: :".
  if (name) out += name->view();
  out += ":\n\nFile content: ";
  out += text;
  return ai::Part::text(xstd::SharedString(std::move(out)));
}

// The kind of a file is judged from its bytes, not its name: image first, then PDF, then text. A
// file that is none of them gives nullopt.
std::optional<ai::Part> compute_ai_part(const ai::Part& part) {
  if (const auto* text = std::get_if<ai::TextPart>(&part)) return *text;
  if (const auto* file = std::get_if<ai::FilePart>(&part)) {
    const auto& f = file->file;
    auto bytes = read_whole(std::string(f.path.view()));
    if (!bytes) {
      XLOG_ERROR(kTarget, "Check file name={} in files data, it should be available", f.name ? f.name->view() : "");
      return std::nullopt;
    }
    if (xfile::image::is_image_file(*bytes)) return ai::Base64FilePart { ai::Base64File { xstd::SharedString(xstd::base64::encode(*bytes)) } };
    if (xfile::pdf::is_pdf_file(*bytes)) {
      auto text = pdf_text(*bytes);
      XLOG_DEBUG(kTarget, "File, pdf content={}", text.ok() ? xjson::to_debug(xstd::SharedString(text.value())) : "Err(" + text.error().display_chain() + ")");
      // A PDF whose text cannot be taken out is dropped, with the reason only in the debug log.
      if (!text.ok()) return std::nullopt;
      return file_text(f.name, text.value());
    }
    if (xfile::text::is_text_file(*bytes)) {
      // A view into bytes, without a copy; file_text copies it before bytes goes away.
      std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      XLOG_DEBUG(kTarget, "File, plain text content={}", text);
      return file_text(f.name, text);
    }
    return std::nullopt;
  }
  if (const auto* link = std::get_if<ai::LinkPart>(&part)) {
    std::string out = "Link url: ";
    out += link->link.url.view();
    out += "\n\nLink content: ";
    out += html_to_markdown(link->link.content.view());
    return ai::Part::text(xstd::SharedString(std::move(out)));
  }
  // Other kinds of part drop out, one that is already base64 included.
  return std::nullopt;
}

}  // namespace

ai::Content compute_ai_content(const ai::Content& content) {
  if (const auto* text = content.text()) return *text;
  std::vector<ai::Part> parts;
  // parts() is dereferenced unchecked, so a content without text must hold a list of parts. The
  // new list may end up empty.
  for (const auto& part : *content.parts()) {
    if (auto computed = compute_ai_part(part)) parts.push_back(std::move(*computed));
  }
  ai::Content out(std::move(parts));
  XLOG_DEBUG(kTarget, "new_parts={}", xjson::to_debug(out));
  return out;
}

}  // namespace quorvel_ai_chat::app::xhelper::xai::content
