#pragma once
// ConfigurationTable: the highlight configuration of every kind, each built
// from its record the first time it is asked for. Compiling all the queries
// takes most of a start, and a session shows a handful of languages at
// most, so none is compiled before a code block needs it. Safe to ask from
// any thread: each kind is built once, concurrent first callers wait for it.
//
//   auto table = std::make_shared<syntax::ConfigurationTable>(syntax::syntax_records());
//   const syntax::HighlightConfiguration* rust = table->get(syntax::SyntaxKind::Rust);

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "syntax/highlight_configuration.h"

namespace syntax {

using Configurations = std::map<SyntaxKind, std::shared_ptr<const HighlightConfiguration>>;

class ConfigurationTable {
 public:
  // Builds nothing yet.
  explicit ConfigurationTable(SyntaxRecords records);
  // A table holding exactly `configurations`; it builds nothing, other
  // kinds stay absent.
  static std::shared_ptr<ConfigurationTable> of(Configurations configurations);

  ConfigurationTable(const ConfigurationTable&) = delete;
  ConfigurationTable& operator=(const ConfigurationTable&) = delete;

  // The kind's configuration, built on the first call. Null for None and
  // for a kind that fails to build, a kind without a grammar included
  // (three error lines, logged once).
  const HighlightConfiguration* get(SyntaxKind kind) const;
  // Whether `get(kind)` returns at once: the kind was built, or failed.
  bool is_settled(SyntaxKind kind) const;
  // True for the first caller only, who is to have the kind built.
  bool claim(SyntaxKind kind) const;
  // Every kind built, in order; those that built.
  Configurations build_all() const;

 private:
  struct Slot {
    std::once_flag built;
    std::shared_ptr<const HighlightConfiguration> config;
    std::atomic<bool> settled { false };
    std::atomic<bool> claimed { false };
  };

  SyntaxRecords m_records;
  // A slot is written only inside its call_once.
  mutable std::array<Slot, kSyntaxKindCount> m_slots;
};

}  // namespace syntax
