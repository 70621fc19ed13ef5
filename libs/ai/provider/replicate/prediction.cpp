/*
 * Converts Replicate predictions between JSON and their C++ form. OutputUrls is handled by hand
 * because its JSON carries no tag: the reader chooses the alternative from the kind of JSON value,
 * while urls(), the writer and the debug printer choose by variant index. Index 0 is none, 1 a
 * single URL and 2 a list, so reordering the variant would break them all.
 */
#include "ai/provider/replicate/prediction.h"

#include "xjson/record.h"

namespace ai::provider::replicate {

std::vector<xstd::SharedString> OutputUrls::urls() const {
  if (const auto* one = std::get_if<1>(this)) return { *one };
  if (const auto* list = std::get_if<2>(this)) return *list;
  return {};
}

XJSON_SCAN_THROUGH_TREE(OutputUrls)

bool xjson_read(const ::xjson::Value& value, OutputUrls& out, ::xjson::Cx& cx) {
  if (value.is_null()) {
    out = OutputUrls {};
    return true;
  }
  if (value.is_string()) {
    out = OutputUrls { xstd::SharedString(value.as_string()) };
    return true;
  }
  if (value.is_array()) {
    // Collected apart from `out`, so a mixed array such as ["a", 5] leaves `out` untouched and
    // falls through to the failure below. An empty array gives an empty list, which is_none() does
    // not count as none.
    std::vector<xstd::SharedString> urls;
    bool all_strings = true;
    for (const auto& item : value.as_array()) {
      if (!item.is_string()) {
        all_strings = false;
        break;
      }
      urls.emplace_back(item.as_string());
    }
    if (all_strings) {
      out = OutputUrls { std::move(urls) };
      return true;
    }
  }
  return cx.fail("data did not match any variant of untagged enum OutputUrls");
}

void xjson_write(::xjson::Writer& writer, const OutputUrls& value) {
  // A single URL goes back as a bare string, not as an array of one.
  if (const auto* one = std::get_if<1>(&value)) return writer.string(one->view());
  if (const auto* list = std::get_if<2>(&value)) return xjson::write(writer, *list);
  writer.null();
}

void xjson_debug(::xjson::DebugWriter& writer, const OutputUrls& value) {
  if (const auto* one = std::get_if<1>(&value)) {
    writer.raw("Single(");
    writer.text(one->view());
    writer.raw(")");
  } else if (const auto* list = std::get_if<2>(&value)) {
    writer.raw("List(");
    xjson::debug(writer, *list);
    writer.raw(")");
  } else {
    writer.raw("None");
  }
}

XJSON_ENUM(PredictionStatus, { "starting", "Starting" }, { "processing", "Processing" }, { "succeeded", "Succeeded" },
           { "failed", "Failed" }, { "canceled", "Canceled" })

XJSON_RECORD(PredictionResponse, "PredictionResponse", XJSON_FIELD(id), XJSON_FIELD(status),
             XJSON_FIELD(output).defaulted(), XJSON_FIELD(error))

}  // namespace ai::provider::replicate
