/*
 * Assembles a whole multipart form in memory, one block per part and then the closing line, so
 * memory use grows with the data of all parts.
 */
#include "http-client/multipart.h"

namespace http_client {

std::string multipart_form_bytes(std::string_view boundary, std::span<const FormPart> parts) {
  std::string body;
  for (const FormPart& part : parts) {
    std::string buffer;
    // This is only a size hint: file name and content type are not counted, and the string grows
    // if they need more.
    buffer.reserve(part.data.size() + boundary.size() + part.name.size() + 96);
    buffer.append("--").append(boundary).append("\r\n");
    buffer.append("Content-Disposition: form-data; name=\"").append(part.name).append("\"");
    if (part.file_name) buffer.append("; filename=\"").append(*part.file_name).append("\"");
    buffer.append("\r\n");
    if (part.content_type) buffer.append("Content-Type: ").append(*part.content_type).append("\r\n");
    // The empty line ends the part's headers. The line break written after the data belongs to the
    // next boundary line, not to the data.
    buffer.append("\r\n");
    buffer.append(part.data);
    buffer.append("\r\n");
    body.append(buffer);
  }
  body.append("--").append(boundary).append("--\r\n");
  return body;
}

AsyncBody multipart_form_body(std::string_view boundary, std::span<const FormPart> parts) {
  return AsyncBody(multipart_form_bytes(boundary, parts));
}

std::string multipart_content_type(std::string_view boundary) {
  return std::string("multipart/form-data; boundary=").append(boundary);
}

}  // namespace http_client
