#pragma once
// The settings a Responses API response echoes: the tool choice, the text
// output settings and the reasoning settings.
//
// The reasoning settings live in this namespace because the reasoning output
// item of the same name is responses_api::Reasoning.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::language_model::responses_api::settings {

// A tool choice variant that carries nothing; N is its position.
template <std::size_t N>
struct ToolChoiceTag {
  bool operator==(const ToolChoiceTag&) const = default;
};

struct ToolChoiceName {
  xstd::SharedString name;
  bool operator==(const ToolChoiceName&) const = default;
};
struct ToolChoiceFunction : ToolChoiceName {};
struct ToolChoiceCustom : ToolChoiceName {};

struct ToolChoiceMcp {
  xstd::SharedString server_label;
  std::optional<xstd::SharedString> name;
  bool operator==(const ToolChoiceMcp&) const = default;
};

// A restriction of the model to a set of tools.
struct ToolChoiceAllowed {
  xstd::SharedString mode;
  std::vector<xjson::Value> tools;
  // Not read from the object: always "allowed_tools".
  xstd::SharedString type { "allowed_tools" };
  bool operator==(const ToolChoiceAllowed&) const = default;
};
XJSON_DECLARE_RECORD(ToolChoiceAllowed);

// Which tool, if any, the model had to use: "none", "auto" and "required"
// as plain strings, the others as objects tagged by "type".
struct ToolChoice
    : std::variant<ToolChoiceTag<0>, ToolChoiceTag<1>, ToolChoiceTag<2>, ToolChoiceTag<3>, ToolChoiceTag<4>,
                   ToolChoiceTag<5>, ToolChoiceTag<6>, ToolChoiceTag<7>, ToolChoiceTag<8>, ToolChoiceFunction,
                   ToolChoiceMcp, ToolChoiceCustom, ToolChoiceTag<12>, ToolChoiceTag<13>, ToolChoiceAllowed> {
  using variant::variant;
  enum Kind : std::size_t {
    None,
    Auto,
    Required,
    FileSearch,
    WebSearchPreview,
    WebSearchPreview2025_03_11,
    ComputerUsePreview,
    CodeInterpreter,
    ImageGeneration,
    Function,
    Mcp,
    Custom,
    ApplyPatch,
    Shell,
    AllowedTools,
  };
  Kind kind() const { return static_cast<Kind>(index()); }
  // A choice that carries nothing (every kind but Function, Mcp, Custom and
  // AllowedTools).
  static ToolChoice of(Kind kind);

  ToolChoice();
  ToolChoice(const ToolChoice&);
  ToolChoice(ToolChoice&&) noexcept;
  ToolChoice& operator=(const ToolChoice&);
  ToolChoice& operator=(ToolChoice&&) noexcept;
  ~ToolChoice();
  friend bool operator==(const ToolChoice& a, const ToolChoice& b);
};
XJSON_DECLARE(ToolChoice);

struct TextFormatText {
  bool operator==(const TextFormatText&) const = default;
};
struct TextFormatJsonSchema {
  xjson::Value schema;
  xstd::SharedString description;
  xstd::SharedString name;
  std::optional<bool> strict;
  bool operator==(const TextFormatJsonSchema&) const = default;
};
XJSON_DECLARE_RECORD(TextFormatJsonSchema);
struct TextFormatJsonObject {
  bool operator==(const TextFormatJsonObject&) const = default;
};

// The required shape of the output text, tagged by "type".
struct TextFormat : std::variant<TextFormatText, TextFormatJsonSchema, TextFormatJsonObject> {
  using variant::variant;
};
XJSON_DECLARE(TextFormat);

struct TextConfig {
  TextFormat format;
  std::optional<Verbosity> verbosity;
  bool operator==(const TextConfig&) const = default;
};
XJSON_DECLARE_RECORD(TextConfig);

// The reasoning settings.
struct Reasoning {
  std::optional<ReasoningEffort> effort;
  std::optional<ReasoningSummaryMode> summary;
  bool operator==(const Reasoning&) const = default;
};
XJSON_DECLARE_RECORD(Reasoning);

}  // namespace ai::provider::open_ai::language_model::responses_api::settings

namespace ai::provider::open_ai::language_model::responses_api {
using settings::TextConfig;
using settings::TextFormat;
using settings::ToolChoice;
using settings::ToolChoiceAllowed;
}  // namespace ai::provider::open_ai::language_model::responses_api
