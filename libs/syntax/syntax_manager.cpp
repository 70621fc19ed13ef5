/*
 * Connects the record of each kind to the configuration table that managers share.
 * build_syntax_manager collects the records into a new table, and configuration looks kinds up in
 * it.
 */
#include "syntax/syntax_manager.h"

namespace syntax {

const HighlightConfiguration* SyntaxManager::configuration(SyntaxKind kind) const {
  if (kind == SyntaxKind::None) kind = SyntaxKind::Plain;
  return configurations ? configurations->get(kind) : nullptr;
}

SyntaxRecords syntax_records() {
  SyntaxRecords records;
  // The bound stops before None, which therefore has no record of its own and needs the switch to
  // Plain on lookup.
  for (std::uint8_t i = 0; i < kSyntaxKindCount; ++i) {
    auto kind = static_cast<SyntaxKind>(i);
    records.emplace(kind, syntax_record(kind));
  }
  return records;
}

Configurations build_configurations(const SyntaxRecords& records) {
  return ConfigurationTable(records).build_all();
}

SyntaxManager build_syntax_manager(SyntaxTheme theme) {
  SyntaxManager manager;
  manager.theme = std::move(theme);
  manager.configurations = std::make_shared<ConfigurationTable>(syntax_records());
  return manager;
}

}  // namespace syntax
