#pragma once
// A Replicate prediction as its API answers it: the id, how far it got, the
// produced files as URLs (one, a list, or none yet) and the failure text.
//
//   auto prediction = TRY(xjson::from_str<PredictionResponse>(body));
//   if (prediction.status == PredictionStatus::Succeeded) ... prediction.output.urls();

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::replicate {

// Read without a tag: null, one URL text, or an array of URL texts.
struct OutputUrls : std::variant<std::monostate, xstd::SharedString, std::vector<xstd::SharedString>> {
  using variant::variant;
  bool is_none() const { return index() == 0; }
  // Every URL, in order; empty for none.
  std::vector<xstd::SharedString> urls() const;
};
XJSON_DECLARE(OutputUrls);

enum class PredictionStatus { Starting, Processing, Succeeded, Failed, Canceled };
XJSON_DECLARE_ENUM(PredictionStatus);

struct PredictionResponse {
  xstd::SharedString id;
  PredictionStatus status { PredictionStatus::Starting };
  OutputUrls output;
  std::optional<xstd::SharedString> error;
  bool operator==(const PredictionResponse&) const = default;
};
XJSON_DECLARE_RECORD(PredictionResponse);

}  // namespace ai::provider::replicate
