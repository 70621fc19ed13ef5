#pragma once
// The Replicate prediction request of an image model: {"input": {...}} and,
// for a model id pinned to a version ("owner/name:version"), "version".
// Posted with "Prefer: wait", so that the answer holds the finished output.

#include <cstdint>
#include <optional>
#include <string_view>

#include "http-client/request.h"
#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::replicate::image_model {

// Members in wire order; an absent member is left out.
struct ImageInput {
  xstd::SharedString prompt;
  std::optional<xstd::SharedString> aspect_ratio;
  std::optional<xstd::SharedString> size;
  std::optional<std::int64_t> num_outputs;
  std::optional<std::int64_t> seed;
  std::optional<xstd::SharedString> image;
  std::optional<double> guidance_scale;
  std::optional<std::int64_t> num_inference_steps;
  std::optional<xstd::SharedString> negative_prompt;
  std::optional<xstd::SharedString> output_format;
  std::optional<std::int64_t> output_quality;
  std::optional<double> strength;
  std::optional<xstd::SharedString> mask;
  std::optional<xstd::SharedString> input_image;
  std::optional<xstd::SharedString> input_image_2;
  std::optional<xstd::SharedString> input_image_3;
  std::optional<xstd::SharedString> input_image_4;
  std::optional<xstd::SharedString> input_image_5;
  std::optional<xstd::SharedString> input_image_6;
  std::optional<xstd::SharedString> input_image_7;
  std::optional<xstd::SharedString> input_image_8;
  bool operator==(const ImageInput&) const = default;
};
XJSON_DECLARE_RECORD(ImageInput);

struct Request {
  ImageInput input;
  std::optional<xstd::SharedString> version;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// The id before its first colon, and the text after it (none without a colon).
struct ModelIdParts {
  std::string_view model_id;
  std::optional<std::string_view> version;
};
ModelIdParts split_model_id(std::string_view model_id);

// The body of a request: `size` only when not empty, `num_outputs` only for 2 or more.
Request image_request(xstd::SharedString prompt, std::string_view size, std::int64_t n,
                      std::optional<std::string_view> version);

// "Content-Type: application/json", "Authorization", "Prefer: wait".
xstd::Result<http_client::Request> prediction_http_request(std::string_view url, std::string_view token,
                                                           const Request& body);

}  // namespace ai::provider::replicate::image_model
