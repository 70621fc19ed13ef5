#pragma once
// The Google AI content record: one turn of a conversation, its parts and
// who produced it. A request carries one per message under "contents" and
// the system prompt as a SystemInstruction (parts without a role); a reply
// carries one in each candidate.
//
//   Content c { .parts = { TextPart { .text = "Hi" } }, .role = Role::Model };
//   xjson::to_json(c);   // {"parts":[{"text":"Hi"}],"role":"model"}

#include <vector>

#include "ai/provider/google_ai/language_model/part.h"
#include "xjson/codec.h"

namespace ai::provider::google_ai::language_model {

enum class Role { User, Model };
XJSON_DECLARE_ENUM(Role);

struct Content {
  // Absent in a reply means no parts; null is refused.
  std::vector<Part> parts {};
  Role role { Role::User };
  bool operator==(const Content&) const = default;

  // Adds one part at the end.
  void push_part(Part part) { parts.push_back(std::move(part)); }
};
XJSON_DECLARE_RECORD(Content);

struct SystemInstruction {
  std::vector<Part> parts {};
  bool operator==(const SystemInstruction&) const = default;
};
XJSON_DECLARE_RECORD(SystemInstruction);

// Writes the member "parts" and the array of `parts`, in order, into the
// object the caller has opened (and closes).
void serialize_google_content(xjson::Writer& writer, const std::vector<Part>& parts);

}  // namespace ai::provider::google_ai::language_model
