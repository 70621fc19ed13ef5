/*
 * Maps the error record to JSON, with error_type under the key "type"; absent members are not
 * skipped.
 */
#include "ai/provider/open_ai/language_model/responses_api/error.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

XJSON_RECORD(Error, "Error", XJSON_FIELD(code), XJSON_FIELD(message), XJSON_FIELD(error_type).rename("type"),
             XJSON_FIELD(param), XJSON_FIELD(sequence_number))

}  // namespace ai::provider::open_ai::language_model::responses_api
