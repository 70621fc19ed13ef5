#include "headless/actions.h"

namespace headless {

std::optional<xjson::Value> no_json_schema() { return std::nullopt; }

namespace {

using loom::action::ActionRegistration;
using loom::action::ActionTypeInfo;

template <class A>
ActionTypeInfo info() {
  ActionTypeInfo info;
  info.name = A::kName;
  info.build = &loom::action::build_unit_action<A>;
  info.json_schema = &no_json_schema;
  info.type_id = loom::type_id<A>();
  return info;
}

template <class List>
struct Registrations;
template <class... A>
struct Registrations<TypeList<A...>> {
  // One static node per type.
  static inline ActionRegistration nodes[] = {ActionRegistration {&info<A>, nullptr}...};
};

// Pushed in list order before main; a walk of the registration list meets
// them in reverse.
[[maybe_unused]] const bool g_registered = [] {
  for (auto& node : Registrations<ActionTypes>::nodes) loom::action::action_registry_submit(&node);
  return true;
}();

}  // namespace
}  // namespace headless
