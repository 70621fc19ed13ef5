#pragma once
// The answer of xAI's images endpoint: a list of download URLs, each with
// the prompt as the provider rewrote it.

#include <optional>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::x_ai::image_model {

struct Image {
  std::optional<xstd::SharedString> revised_prompt;
  xstd::SharedString url;
  bool operator==(const Image&) const = default;
};
XJSON_DECLARE_RECORD(Image);

struct Response {
  std::vector<Image> data;
  bool operator==(const Response&) const = default;
};
XJSON_DECLARE_RECORD(Response);

}  // namespace ai::provider::x_ai::image_model
