// libFuzzer target: the file-format detection of attached and downloaded
// files on arbitrary bytes, the checks built on it, and the base64 decoder
// of generated files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xfile/detect.h"
#include "xfile/image.h"
#include "xfile/pdf.h"
#include "xfile/text.h"
#include "xfile/xfile.h"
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
  auto decoded = xfile::base64_decode_to_vec(std::string_view(reinterpret_cast<const char*>(data), size));
  if (decoded && decoded.value().size() > size) std::abort();  // more bytes out than base64 text in
  return 0;
}
