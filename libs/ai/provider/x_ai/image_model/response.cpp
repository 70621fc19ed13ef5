/*
 * Lists the fields of the image answer's structs, so the JSON codec can handle them.
 */
#include "ai/provider/x_ai/image_model/response.h"

#include "xjson/record.h"

namespace ai::provider::x_ai::image_model {

XJSON_RECORD(Image, "Image", XJSON_FIELD(revised_prompt), XJSON_FIELD(url))
XJSON_RECORD(Response, "Response", XJSON_FIELD(data))

}  // namespace ai::provider::x_ai::image_model
