// libFuzzer target: the file-format detection of attached and downloaded
// files on arbitrary bytes, and the checks built on it.

#include <cstddef>
#include <cstdint>

#include "xfile/detect.h"
#include "xfile/image.h"
#include "xfile/pdf.h"
#include "xfile/text.h"
#include "xlog/xlog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  xlog::ScopedCapture logs;
  const xfile::Bytes bytes(data, size);
  const xfile::FileFormat format = xfile::detect_file_format(bytes);
  (void)xfile::file_format_name(format).size();
  (void)xfile::file_format_usual_extension(format).size();
  (void)xfile::text::is_text_file(bytes);
  (void)xfile::pdf::is_pdf_file(bytes);
  (void)xfile::image::is_image_file(bytes);
  return 0;
}
