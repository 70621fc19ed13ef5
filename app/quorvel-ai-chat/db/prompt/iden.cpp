/*
 * Maps each PromptIden to its SQL name. The schema steps use these names too, so changing one
 * alters the checksum of steps that databases have already applied.
 */
#include "db/prompt/iden.h"

#include "xstd/panic.h"

namespace quorvel_ai_chat::db::prompt {

std::string_view iden_text(PromptIden iden) {
  switch (iden) {
    case PromptIden::Table: return "prompts";
    case PromptIden::Id: return "id";
    case PromptIden::Name: return "name";
    case PromptIden::Content: return "content";
    case PromptIden::UpdatedAt: return "updated_at";
    case PromptIden::CreatedAt: return "created_at";
  }
  xstd::panic("unknown PromptIden value");
}

}  // namespace quorvel_ai_chat::db::prompt
