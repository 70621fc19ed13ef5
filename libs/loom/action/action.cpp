/*
 * Gathers action types in a process-wide linked list and turns that list into a registry that
 * finds them by name, alias or type. Registration nodes are pushed during static initialisation;
 * build later walks them once and fills the maps, and the lookups only read those. Names and texts
 * are kept as string views, so the strings behind them must outlive the registry. The framework's
 * own four actions, including the data-carrying Unbind, are registered at the end.
 */
#include "loom/action/action.h"

#include "xjson/read.h"
#include "xstd/panic.h"

namespace loom::action {

namespace {
// Constant-initialised, so it is ready before a static initialiser in another source file pushes a
// node; their order across files is unspecified.
std::atomic<ActionRegistration*> g_head {nullptr};
}

// The node must stay alive as long as the list is walked and be submitted only once: pushing the
// current head again would link it to itself and make the walk endless.
void action_registry_submit(ActionRegistration* node) {
  ActionRegistration* head = g_head.load(std::memory_order_acquire);
  do {
    // A failed exchange stores the current head in `head`, so the next pass links to the right
    // node. The release on success publishes node->next to readers that load the head with
    // acquire.
    node->next = head;
  } while (!g_head.compare_exchange_weak(head, node, std::memory_order_acq_rel, std::memory_order_acquire));
}

ActionRegistration* action_registry_head() { return g_head.load(std::memory_order_acquire); }

ActionRegistry ActionRegistry::build(ActionRegistration* head) {
  ActionRegistry registry;
  for (ActionRegistration* node = head; node; node = node->next) {
    ActionTypeInfo info = node->info();
    // Names and aliases share one map, so a clash is caught whichever of the two comes first in
    // the walk.
    if (registry.m_by_name.contains(info.name)) {
      xstd::panic("Action with name `" + std::string(info.name) +
                  "` is already registered; it may have been registered as a deprecated alias of another action");
    }
    registry.m_by_name.emplace(info.name, Builder {info.build, info.json_schema});
    for (std::string_view alias : info.deprecated_aliases) {
      if (registry.m_by_name.contains(alias)) {
        xstd::panic("Action with name `" + std::string(alias) + "` is already registered; `" +
                    std::string(info.name) + "` declares it as a deprecated alias");
      }
      // The alias gets the same builder as the real name, so building by either gives the same
      // action type.
      registry.m_by_name.emplace(alias, Builder {info.build, info.json_schema});
      registry.m_aliases.emplace(alias, info.name);
      registry.m_all_names.push_back(alias);
    }
    // Types map to the real name, never to an alias.
    registry.m_by_type.emplace(info.type_id, info.name);
    registry.m_all_names.push_back(info.name);
    if (info.deprecation_message) registry.m_deprecations.emplace(info.name, *info.deprecation_message);
    if (info.documentation) registry.m_documentation.emplace(info.name, *info.documentation);
  }
  return registry;
}

// Finds aliases as well as real names. The pointer refers into the map, so it is valid only while
// this registry lives.
const ActionRegistry::Builder* ActionRegistry::find(std::string_view name) const {
  auto found = m_by_name.find(name);
  return found == m_by_name.end() ? nullptr : &found->second;
}

xstd::Result<std::unique_ptr<Action>> ActionRegistry::build_action(std::string_view name, xjson::Value value) const {
  const Builder* builder = find(name);
  if (!builder) return xstd::error("action " + xstd::debug_quote(name) + " not found");
  return builder->build(std::move(value));
}

namespace {
template <class Map>
std::optional<std::string_view> lookup(const Map& map, std::string_view key) {
  auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}
}  // namespace

std::optional<std::string_view> ActionRegistry::name_for_type(TypeId type) const {
  auto found = m_by_type.find(type);
  if (found == m_by_type.end()) return std::nullopt;
  return found->second;
}
std::optional<std::string_view> ActionRegistry::alias_target(std::string_view alias) const {
  return lookup(m_aliases, alias);
}
std::optional<std::string_view> ActionRegistry::documentation(std::string_view name) const {
  return lookup(m_documentation, name);
}
std::optional<std::string_view> ActionRegistry::deprecation_message(std::string_view name) const {
  return lookup(m_deprecations, name);
}

// ---- Unbind

const std::string_view Unbind::kDocumentation =
    "Action with special handling which unbinds later bindings for the same keystrokes when they\n"
    "dispatch the named action, regardless of that action's context.\n"
    "\n"
    "In keymap JSON this is written as:\n"
    "\n"
    "`[\"keymap::Unbind\", \"editor::NewLine\"]`";

bool Unbind::partial_eq(const Action& other) const {
  // Must come first: the cast below is valid only once the types are known to match.
  if (other.type_id() != type_id()) return false;
  return static_cast<const Unbind&>(other).action_name.view() == action_name.view();
}

xstd::Result<std::unique_ptr<Action>> Unbind::build(xjson::Value value) {
  // Accepts a bare string such as "editor::NewLine". The name is not looked up here, so an unknown
  // action still builds.
  if (!value.is_string()) {
    return xstd::error("invalid type: " + xjson::unexpected_text(value) + ", expected a string");
  }
  return std::unique_ptr<Action>(std::make_unique<Unbind>(xstd::SharedString(value.as_string())));
}

std::optional<xjson::Value> Unbind::json_schema() {
  xjson::Value schema = xjson::Value::object();
  schema.insert("type", "string");
  schema.insert("title", "");
  schema.insert("description", std::string(kDocumentation));
  return schema;
}

namespace {
// Written by hand because unit_action_info would install a builder that ignores the JSON value,
// and Unbind needs the name it carries.
ActionTypeInfo unbind_info() {
  ActionTypeInfo info;
  info.name = Unbind::kName;
  info.build = &Unbind::build;
  info.json_schema = &Unbind::json_schema;
  info.type_id = loom::type_id<Unbind>();
  info.documentation = Unbind::kDocumentation;
  return info;
}

ActionRegistration g_tab {&unit_action_info<focus_tab::Tab>, nullptr};
ActionRegistration g_shift_tab {&unit_action_info<focus_tab::ShiftTab>, nullptr};
ActionRegistration g_no_action {&unit_action_info<no_action::NoAction>, nullptr};
ActionRegistration g_unbind {&unbind_info, nullptr};
// The initialiser exists for its side effect of pushing the nodes at program start. Each push goes
// to the head, so a walk meets g_unbind before g_tab.
[[maybe_unused]] const bool g_registered = [] {
  action_registry_submit(&g_tab);
  action_registry_submit(&g_shift_tab);
  action_registry_submit(&g_no_action);
  action_registry_submit(&g_unbind);
  return true;
}();
}  // namespace

}  // namespace loom::action
