#pragma once
// OnboardingIden: the table "onboarding", which holds one row once the
// example conversations were written into this database (or an earlier
// program recorded them in its settings), and its columns.

#include <cstdint>
#include <string_view>

namespace quorvel_ai_chat::db::onboarding {

enum class OnboardingIden : std::uint8_t { Table, Id, CreatedAt };

std::string_view iden_text(OnboardingIden iden);
inline std::string_view to_string(OnboardingIden iden) { return iden_text(iden); }

}  // namespace quorvel_ai_chat::db::onboarding
