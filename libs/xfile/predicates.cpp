// The classification predicates: each detects, logs what it saw under its
// own target and compares.
#include "xfile/image.h"
#include "xfile/pdf.h"
#include "xfile/text.h"
#include "xfile/video.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace xfile {

namespace {
// The target is the calling predicate's name, so a log line tells which question was asked of the
// bytes.
FileFormat detect_and_log(Bytes bytes, const char* target) {
  FileFormat format = detect_file_format(bytes);
  XLOG_DEBUG(target, "file_format={}", file_format_name(format));
  return format;
}
}  // namespace

bool pdf::is_pdf_file(Bytes bytes) { return detect_and_log(bytes, "xfile::pdf::is_pdf_file") == FileFormat::Pdf; }

bool image::is_image_file(Bytes bytes) {
  FileFormat format = detect_and_log(bytes, "xfile::image::is_image_file");
  // Other picture formats that detection knows, such as GIF or BMP, answer false here.
  return format == FileFormat::Jpeg || format == FileFormat::Png || format == FileFormat::Webp;
}

// The fixed-size span makes callers supply exactly kVideoHeaderBytes, so a shorter file has to be
// padded first. M4A, M4V and QuickTime have formats of their own and answer false.
bool video::is_video_file(std::span<const std::uint8_t, kVideoHeaderBytes> header) {
  return detect_and_log(header, "xfile::video::is_video_file") == FileFormat::Mp4;
}

bool text::is_text_file(Bytes bytes) {
  bool is_text = xstd::string_utf::is_valid_utf8({ reinterpret_cast<const char*>(bytes.data()), bytes.size() });
  XLOG_DEBUG("xfile::text::is_text_file", "is_text={}", is_text);
  return is_text;
}

// With cut set, only the prefix whose length without_cut_char returns is checked, so a read that
// stopped inside a character is not judged by its partial end. Without it, such an end makes the
// content not text.
bool text::is_text_head(Bytes bytes, bool cut) {
  if (cut) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bytes = bytes.first(xstd::string_utf::without_cut_char(text));
  }
  return is_text_file(bytes);
}

}  // namespace xfile
