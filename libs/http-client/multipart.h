#pragma once
// Multipart form bodies (multipart/form-data). Names, file names and content
// types are written unchanged, without quoting or escaping; the caller picks
// a boundary that occurs in no part and sends the body with the header
// "Content-Type: multipart/form-data; boundary=" followed by it.
//
//   std::vector<FormPart> parts{{.name = "image", .data = png, .file_name = "a.png", .content_type = "image/png"}};
//   AsyncBody body = multipart_form_body("b0undary", parts);

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "http-client/async_body.h"

namespace http_client {

struct FormPart {
  std::string name;
  std::string data;
  std::optional<std::string> file_name;
  std::optional<std::string> content_type;
};

// The body bytes, parts in order, then the closing boundary line.
std::string multipart_form_bytes(std::string_view boundary, std::span<const FormPart> parts);
AsyncBody multipart_form_body(std::string_view boundary, std::span<const FormPart> parts);
// "multipart/form-data; boundary=" and the boundary.
std::string multipart_content_type(std::string_view boundary);

}  // namespace http_client
