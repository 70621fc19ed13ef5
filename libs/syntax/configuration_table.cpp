/*
 * Hands out highlight configurations by kind, building each at most once and remembering failures
 * as null. A lookup goes through the slot's once flag, which runs the build and then marks the
 * slot settled; later lookups only read the stored pointer. The claim flag is separate and builds
 * nothing: it just picks one caller to start the work.
 */
#include "syntax/configuration_table.h"

#include "xlog/xlog.h"

namespace syntax {

namespace {

constexpr std::string_view kManagerTarget = "syntax::syntax_manager";

std::shared_ptr<const HighlightConfiguration> build(SyntaxKind kind, const SyntaxRecords& records) {
  auto config = build_highlight_configuration(kind, records);
  if (!config) {
    XLOG_ERROR(kManagerTarget, "syntax should be initialized");
    XLOG_ERROR(kManagerTarget, "syntax_name={}", variant_name(kind));
    XLOG_ERROR(kManagerTarget, "error={}", config.error().message());
    return nullptr;
  }
  return std::make_shared<const HighlightConfiguration>(std::move(*config));
}

}  // namespace

ConfigurationTable::ConfigurationTable(SyntaxRecords records) : m_records(std::move(records)) {}

std::shared_ptr<ConfigurationTable> ConfigurationTable::of(Configurations configurations) {
  // The records stay empty because the loop below uses up every slot's once flag, absent kinds
  // included, so get() never reaches build() on this table.
  auto table = std::make_shared<ConfigurationTable>(SyntaxRecords {});
  for (std::uint8_t i = 0; i < kSyntaxKindCount; ++i) {
    Slot& slot = table->m_slots[i];
    std::call_once(slot.built, [&] {
      if (auto found = configurations.find(static_cast<SyntaxKind>(i)); found != configurations.end())
        slot.config = std::move(found->second);
      slot.settled.store(true, std::memory_order_release);
    });
  }
  return table;
}

const HighlightConfiguration* ConfigurationTable::get(SyntaxKind kind) const {
  const auto index = static_cast<std::uint8_t>(kind);
  if (index >= kSyntaxKindCount) return nullptr;
  Slot& slot = m_slots[index];
  std::call_once(slot.built, [&] {
    slot.config = build(kind, m_records);
    slot.settled.store(true, std::memory_order_release);
  });
  // The slot keeps ownership, so the pointer is valid only as long as the table.
  return slot.config.get();
}

bool ConfigurationTable::is_settled(SyntaxKind kind) const {
  const auto index = static_cast<std::uint8_t>(kind);
  // A kind out of range counts as settled since get() answers null without building. The acquire
  // load pairs with the release store made after config is written.
  return index >= kSyntaxKindCount || m_slots[index].settled.load(std::memory_order_acquire);
}

bool ConfigurationTable::claim(SyntaxKind kind) const {
  const auto index = static_cast<std::uint8_t>(kind);
  // exchange returns the old value, so only the first caller sees false and gets true back.
  return index < kSyntaxKindCount && !m_slots[index].claimed.exchange(true, std::memory_order_acq_rel);
}

Configurations ConfigurationTable::build_all() const {
  Configurations configurations;
  for (std::uint8_t i = 0; i < kSyntaxKindCount; ++i) {
    const auto kind = static_cast<SyntaxKind>(i);
    // get() must come first: once it returns, the slot is no longer written and config can be
    // copied without a lock.
    if (get(kind)) configurations.emplace(kind, m_slots[i].config);
  }
  return configurations;
}

}  // namespace syntax
