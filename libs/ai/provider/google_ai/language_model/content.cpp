/*
 * Defines the JSON form of a conversation turn and of the system instruction; roles are written as
 * "user" and "model", and absent parts are accepted for Content.
 */
#include "ai/provider/google_ai/language_model/content.h"

#include "xjson/record.h"

namespace ai::provider::google_ai::language_model {

XJSON_ENUM(Role, { "user", "User" }, { "model", "Model" })

XJSON_RECORD(Content, "Content", XJSON_FIELD(parts).defaulted(), XJSON_FIELD(role))
XJSON_RECORD(SystemInstruction, "SystemInstruction", XJSON_FIELD(parts))

void serialize_google_content(xjson::Writer& writer, const std::vector<Part>& parts) {
  writer.key("parts");
  xjson::write(writer, parts);
}

}  // namespace ai::provider::google_ai::language_model
