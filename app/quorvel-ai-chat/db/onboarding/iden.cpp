/*
 * Maps each OnboardingIden to the exact SQL name that the schema step and the mark's statements
 * share.
 */
#include "db/onboarding/iden.h"

#include "xstd/panic.h"

namespace quorvel_ai_chat::db::onboarding {

std::string_view iden_text(OnboardingIden iden) {
  switch (iden) {
    case OnboardingIden::Table: return "onboarding";
    case OnboardingIden::Id: return "id";
    case OnboardingIden::CreatedAt: return "created_at";
  }
  // Reached only by a value cast from outside the enum.
  xstd::panic("unknown OnboardingIden value");
}

}  // namespace quorvel_ai_chat::db::onboarding
