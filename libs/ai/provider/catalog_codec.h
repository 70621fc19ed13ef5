#pragma once
// The JSON codec of a catalogue enumeration, for records that carry a
// model: written as its model id, read back from one (an unknown id fails
// with the catalogue's parse error), shown in the diagnostic form by its
// entry name (FourOmni, Gemini25Flash).
//
//   // in the .cpp of the record that holds the model, inside the enum's namespace:
//   AI_CATALOG_CODEC(OpenAIModel)

#include "ai/provider/catalog.h"
#include "xjson/codec.h"

namespace ai::provider::detail {

template <CatalogEnum E>
bool read_catalog(const xjson::Value& value, E& out, xjson::Cx& cx) {
  if (!value.is_string()) return cx.invalid_type(value, "a string");
  auto model = catalog_from_str<E>(value.as_string());
  if (!model.ok()) return cx.fail(model.error().display());
  out = model.value();
  return true;
}

}  // namespace ai::provider::detail

#define AI_CATALOG_CODEC(Enum)                                                                      \
  XJSON_SCAN_THROUGH_TREE(Enum)                                                                     \
  bool xjson_read(const ::xjson::Value& value, Enum& out, ::xjson::Cx& cx) {                        \
    return ::ai::provider::detail::read_catalog(value, out, cx);                                    \
  }                                                                                                 \
  void xjson_write(::xjson::Writer& writer, const Enum& value) {                                    \
    writer.string(::ai::provider::catalog_id(value));                                               \
  }                                                                                                 \
  void xjson_debug(::xjson::DebugWriter& writer, const Enum& value) {                               \
    writer.raw(::ai::provider::catalog_variant_name(value));                                        \
  }
