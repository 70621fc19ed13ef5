#include "syntax/syntax_manager.h"

#include "xlog/xlog.h"

namespace syntax {

const HighlightConfiguration* SyntaxManager::configuration(SyntaxKind kind) const {
  if (kind == SyntaxKind::None) kind = SyntaxKind::Plain;
  auto found = configurations.find(kind);
  return found == configurations.end() ? nullptr : found->second.get();
}

SyntaxRecords syntax_records() {
  SyntaxRecords records;
  for (std::uint8_t i = 0; i < kSyntaxKindCount; ++i) {
    auto kind = static_cast<SyntaxKind>(i);
    records.emplace(kind, syntax_record(kind));
  }
  return records;
}

std::map<SyntaxKind, std::shared_ptr<const HighlightConfiguration>> build_configurations(const SyntaxRecords& records) {
  constexpr std::string_view kTarget = "syntax::syntax_manager";
  std::map<SyntaxKind, std::shared_ptr<const HighlightConfiguration>> configurations;
  for (std::uint8_t i = 0; i < kSyntaxKindCount; ++i) {
    auto kind = static_cast<SyntaxKind>(i);
    // Kinds this build carries no grammar for are left out quietly: they
    // are a packaging choice, not a fault worth three error lines per start.
    if (auto record = records.find(kind); record != records.end() && !record->second.grammar) {
      XLOG_DEBUG(kTarget, "no grammar, syntax_name={}", variant_name(kind));
      continue;
    }
    auto config = build_highlight_configuration(kind, records);
    if (!config) {
      XLOG_ERROR(kTarget, "syntax should be initialized");
      XLOG_ERROR(kTarget, "syntax_name={}", variant_name(kind));
      XLOG_ERROR(kTarget, "error={}", config.error().message());
      continue;
    }
    configurations.emplace(kind, std::make_shared<const HighlightConfiguration>(std::move(*config)));
  }
  return configurations;
}

SyntaxManager build_syntax_manager(SyntaxTheme theme) {
  SyntaxManager manager;
  manager.theme = std::move(theme);
  manager.configurations = build_configurations(syntax_records());
  return manager;
}

}  // namespace syntax
