/*
 * Binds each answer struct of the header to its JSON member names, so that xjson can read the body
 * into it.
 */
#include "ai/provider/open_ai/image_model/response.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::image_model {

// No field has a modifier here, so the struct's own type decides: an optional member such as
// revised_prompt may be absent, url may not.
XJSON_RECORD(InputTokensDetails, "InputTokensDetails", XJSON_FIELD(image_tokens), XJSON_FIELD(text_tokens))
XJSON_RECORD(Usage, "Usage", XJSON_FIELD(input_tokens), XJSON_FIELD(input_tokens_details), XJSON_FIELD(output_tokens),
             XJSON_FIELD(total_tokens))
XJSON_RECORD(GptImageImage, "GptImageImage", XJSON_FIELD(b64_json), XJSON_FIELD(revised_prompt))
XJSON_RECORD(GptImageResponse, "GptImageResponse", XJSON_FIELD(created), XJSON_FIELD(data), XJSON_FIELD(background),
             XJSON_FIELD(output_format), XJSON_FIELD(size), XJSON_FIELD(quality), XJSON_FIELD(usage))
XJSON_RECORD(DALLEImage, "DALLEImage", XJSON_FIELD(revised_prompt), XJSON_FIELD(url))
XJSON_RECORD(DALLEResponse, "DALLEResponse", XJSON_FIELD(created), XJSON_FIELD(data))

}  // namespace ai::provider::open_ai::image_model
