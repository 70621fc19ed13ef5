#pragma once
// Actions: the framework's unit of command. A small typed value named
// "namespace::Name", produced by key bindings and menu items and delivered
// to the action listeners along the focused element's ancestry.
//
//   // In a header:
//   LOOM_ACTION(Send, "conversation_input::Send");
//   // In exactly one .cpp of the library that owns it:
//   LOOM_REGISTER_ACTION(Send);
//
// Every registered type is in the ActionRegistry that the application
// context builds when it is created.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "loom/util/type_id.h"
#include "xjson/value.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace loom::action {

class Action {
 public:
  virtual ~Action() = default;
  virtual TypeId type_id() const = 0;
  virtual std::unique_ptr<Action> boxed_clone() const = 0;
  // Same type (and, for Unbind, the same action name).
  virtual bool partial_eq(const Action& other) const { return other.type_id() == type_id(); }
  virtual std::string_view name() const = 0;
};

// The common part of a data-less (or copyable) action type.
template <class Derived>
class ActionBase : public Action {
 public:
  TypeId type_id() const override { return loom::type_id<Derived>(); }
  std::unique_ptr<Action> boxed_clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  std::string_view name() const override { return Derived::kName; }
};

using BuildFn = xstd::Result<std::unique_ptr<Action>> (*)(xjson::Value value);
using SchemaFn = std::optional<xjson::Value> (*)();

struct ActionTypeInfo {
  std::string_view name;
  BuildFn build { nullptr };
  SchemaFn json_schema { nullptr };
  std::vector<std::string_view> deprecated_aliases;
  TypeId type_id {};
  std::optional<std::string_view> deprecation_message;
  std::optional<std::string_view> documentation;
};

// One static node per action type in a process-wide list.
struct ActionRegistration {
  ActionTypeInfo (*info)();
  ActionRegistration* next { nullptr };
};

// Links the node at the head of the list (a compare-and-swap push).
void action_registry_submit(ActionRegistration* node);
ActionRegistration* action_registry_head();

// The registry of one application context.
class ActionRegistry {
 public:
  // Walks the list from `head`; a duplicate name or alias stops the program.
  static ActionRegistry build(ActionRegistration* head);

  struct Builder {
    BuildFn build;
    SchemaFn json_schema;
  };
  const Builder* find(std::string_view name) const;
  // Builds an action by name; an unknown name is an error.
  xstd::Result<std::unique_ptr<Action>> build_action(std::string_view name, xjson::Value value) const;
  std::optional<std::string_view> name_for_type(TypeId type) const;
  std::optional<std::string_view> alias_target(std::string_view alias) const;
  std::optional<std::string_view> documentation(std::string_view name) const;
  std::optional<std::string_view> deprecation_message(std::string_view name) const;
  const std::vector<std::string_view>& all_names() const { return m_all_names; }

 private:
  std::unordered_map<std::string_view, Builder> m_by_name;
  std::unordered_map<TypeId, std::string_view, TypeIdHash> m_by_type;
  std::unordered_map<std::string_view, std::string_view> m_aliases;
  std::unordered_map<std::string_view, std::string_view> m_deprecations;
  std::unordered_map<std::string_view, std::string_view> m_documentation;
  std::vector<std::string_view> m_all_names;
};

// Builds a data-less action: the JSON value is ignored.
template <class A>
xstd::Result<std::unique_ptr<Action>> build_unit_action(xjson::Value) {
  return std::unique_ptr<Action>(std::make_unique<A>());
}

template <class A>
ActionTypeInfo unit_action_info() {
  ActionTypeInfo info;
  info.name = A::kName;
  info.build = &build_unit_action<A>;
  info.json_schema = []() -> std::optional<xjson::Value> { return std::nullopt; };
  info.type_id = loom::type_id<A>();
  return info;
}

// ---- The framework's own actions

namespace focus_tab {
struct Tab final : ActionBase<Tab> {
  static constexpr std::string_view kName = "focus_tab::Tab";
};
struct ShiftTab final : ActionBase<ShiftTab> {
  static constexpr std::string_view kName = "focus_tab::ShiftTab";
};
}  // namespace focus_tab

namespace no_action {
struct NoAction final : ActionBase<NoAction> {
  static constexpr std::string_view kName = "no_action::NoAction";
};
}  // namespace no_action

// Unbinds later bindings of the same keystrokes that dispatch the named action.
struct Unbind final : ActionBase<Unbind> {
  static constexpr std::string_view kName = "keymap::Unbind";
  static const std::string_view kDocumentation;

  Unbind() = default;
  explicit Unbind(xstd::SharedString name) : action_name(std::move(name)) {}
  bool partial_eq(const Action& other) const override;
  static xstd::Result<std::unique_ptr<Action>> build(xjson::Value value);
  static std::optional<xjson::Value> json_schema();

  xstd::SharedString action_name;
};

}  // namespace loom::action

// Declares a data-less action type.
#define LOOM_ACTION(Type, name_text)                                 \
  struct Type final : ::loom::action::ActionBase<Type> {             \
    static constexpr std::string_view kName = name_text;             \
  }

// Registers a data-less action type at static initialisation.
#define LOOM_REGISTER_ACTION(Type)                                                                              \
  static ::loom::action::ActionRegistration loom_action_registration_##Type {                                  \
      &::loom::action::unit_action_info<Type>, nullptr};                                                        \
  [[maybe_unused]] static const bool loom_action_registered_##Type =                                           \
      (::loom::action::action_registry_submit(&loom_action_registration_##Type), true)
