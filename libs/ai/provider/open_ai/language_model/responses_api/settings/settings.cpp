/*
 * Converts the tool choice, text format and reasoning settings between JSON and typed values. The
 * plain records rely on the xjson macros, while ToolChoice has its own reader, writer and debug
 * printer, as it is a string for some choices and an object for others. These share name tables
 * tied to the variant's positions: 0 to 2 are the strings, 3 to 14 the object tags. A new choice
 * must take the same place in the variant, in Kind and in the tables.
 */
#include "ai/provider/open_ai/language_model/responses_api/settings/settings.h"

#include <array>

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api::settings {

// ToolChoice's reader fills ToolChoiceAllowed by hand, but its writer and debug printer go through
// this record. In TextConfig an empty verbosity is left out when writing; effort and summary in
// Reasoning have no such option.
XJSON_RECORD(ToolChoiceAllowed, "ToolChoiceAllowed", XJSON_FIELD(mode), XJSON_FIELD(tools).defaulted(), XJSON_FIELD(type))
XJSON_RECORD(TextFormatJsonSchema, "JsonSchema", XJSON_FIELD(schema), XJSON_FIELD(description), XJSON_FIELD(name),
             XJSON_FIELD(strict))
XJSON_TAGGED(TextFormat, "TextFormat", "type", xjson::unit("text", "Text"), xjson::fields("json_schema", "JsonSchema"),
             xjson::unit("json_object", "JsonObject"))
XJSON_RECORD(TextConfig, "TextConfig", XJSON_FIELD(format), XJSON_FIELD(verbosity).skip_if_none())
XJSON_RECORD(Reasoning, "Reasoning", XJSON_FIELD(effort), XJSON_FIELD(summary))

namespace {

constexpr std::array<std::string_view, 3> plain_names = { "none", "auto", "required" };
// The object tags, in variant order from FileSearch on.
constexpr std::array<std::string_view, 12> object_tags = {
  "file_search",      "web_search_preview", "web_search_preview_2025_03_11", "computer_use_preview",
  "code_interpreter", "image_generation",   "function",                      "mcp",
  "custom",           "apply_patch",        "shell",                         "allowed_tools",
};
// Indexed by the variant position itself, without the offset of 3 that object_tags needs.
constexpr std::array<std::string_view, 15> variant_names = {
  "None",         "Auto",     "Required", "FileSearch", "WebSearchPreview", "WebSearchPreview2025_03_11",
  "ComputerUsePreview", "CodeInterpreter", "ImageGeneration", "Function", "Mcp", "Custom", "ApplyPatch", "Shell",
  "AllowedTools",
};

template <std::size_t I = 0>
ToolChoice make(std::size_t kind) {
  if constexpr (I < std::variant_size_v<ToolChoice::variant>) {
    if (kind == I) return ToolChoice(std::in_place_index<I>);
    return make<I + 1>(kind);
  } else {
    return ToolChoice();
  }
}

// The object form keeps the later value of a repeated key.
const xjson::Value* last_member(const xjson::Value& object, std::string_view key) {
  const xjson::Value* found = nullptr;
  for (const xjson::Member& m : object.as_object())
    if (m.key == key) found = &m.value;
  return found;
}

const xjson::Value* string_member(const xjson::Value& object, std::string_view key) {
  const xjson::Value* v = last_member(object, key);
  // The last value is picked first and its type checked afterwards, so {"name":"a","name":5} gives
  // nullptr and not "a".
  return v && v->is_string() ? v : nullptr;
}

}  // namespace

ToolChoice::ToolChoice() = default;
ToolChoice::ToolChoice(const ToolChoice&) = default;
ToolChoice::ToolChoice(ToolChoice&&) noexcept = default;
ToolChoice& ToolChoice::operator=(const ToolChoice&) = default;
ToolChoice& ToolChoice::operator=(ToolChoice&&) noexcept = default;
ToolChoice::~ToolChoice() = default;
bool operator==(const ToolChoice& a, const ToolChoice& b) {
  // The casts select std::variant's own comparison; a plain a == b would call this operator again
  // without end.
  return static_cast<const ToolChoice::variant&>(a) == static_cast<const ToolChoice::variant&>(b);
}

// For a kind that does carry data, the result holds it default-built, such as a Function with a
// default name.
ToolChoice ToolChoice::of(Kind kind) { return make(static_cast<std::size_t>(kind)); }

XJSON_SCAN_THROUGH_TREE(ToolChoice)

bool xjson_read(const xjson::Value& value, ToolChoice& out, xjson::Cx& cx) {
  // In every branch out is assigned only just before returning true, so a failed read leaves the
  // caller's value as it was.
  if (value.is_string()) {
    for (std::size_t i = 0; i < plain_names.size(); ++i) {
      if (value.as_string() == plain_names[i]) {
        out = make(i);
        return true;
      }
    }
    return cx.unknown_variant(value, plain_names);
  }
  if (!value.is_object()) return cx.invalid_type(value, "string or struct");
  const xjson::Value* tag = string_member(value, "type");
  // A "type" that is present but not a string is reported as missing too.
  if (!tag) return cx.missing_field("type", value);
  std::size_t kind = 0;
  bool found = false;
  for (std::size_t i = 0; i < object_tags.size(); ++i) {
    if (tag->as_string() == object_tags[i]) {
      // The tags start after the three plain strings: "function" is entry 6 and becomes 9,
      // ToolChoice::Function.
      kind = i + 3;
      found = true;
      break;
    }
  }
  if (!found) return cx.unknown_variant(*tag, object_tags);
  switch (kind) {
    case ToolChoice::Function:
    case ToolChoice::Custom: {
      const xjson::Value* name = string_member(value, "name");
      if (!name) return cx.missing_field("name", value);
      ToolChoiceName named { xstd::SharedString(name->as_string()) };
      if (kind == ToolChoice::Function)
        out = ToolChoiceFunction { named };
      else
        out = ToolChoiceCustom { named };
      return true;
    }
    case ToolChoice::Mcp: {
      const xjson::Value* label = string_member(value, "server_label");
      if (!label) return cx.missing_field("server_label", value);
      ToolChoiceMcp mcp { xstd::SharedString(label->as_string()), std::nullopt };
      // The name is optional here, and one that is not a string is ignored rather than refused.
      if (const xjson::Value* name = string_member(value, "name")) mcp.name = xstd::SharedString(name->as_string());
      out = std::move(mcp);
      return true;
    }
    case ToolChoice::AllowedTools: {
      const xjson::Value* mode = string_member(value, "mode");
      if (!mode) return cx.missing_field("mode", value);
      ToolChoiceAllowed allowed;
      allowed.mode = xstd::SharedString(mode->as_string());
      // Missing tools, or tools that are not an array, leave the list empty without an error. The
      // type member keeps its default, as the tag has already been matched.
      if (const xjson::Value* tools = last_member(value, "tools"); tools && tools->is_array()) {
        for (const xjson::Value& tool : tools->as_array()) {
          xjson::Value copy;
          if (!xjson::read(tool, copy, cx)) return false;
          allowed.tools.push_back(std::move(copy));
        }
      }
      out = std::move(allowed);
      return true;
    }
    default:
      // Every other object tag takes nothing further.
      out = make(kind);
      return true;
  }
}

void xjson_write(xjson::Writer& w, const ToolChoice& value) {
  std::size_t kind = value.index();
  // Positions 0 to 2 are written as bare strings, so None becomes "none" and not an object.
  if (kind < 3) {
    w.string(plain_names[kind]);
    return;
  }
  // NOTE: the allowed-tools record is written as it stands, its "type" last.
  if (const auto* a = std::get_if<ToolChoiceAllowed>(&value)) {
    xjson::write(w, *a);
    return;
  }
  w.begin_object();
  w.key("type");
  // Reverses the offset used in reading: Shell is 13, entry 10, "shell".
  w.string(object_tags[kind - 3]);
  if (const auto* f = std::get_if<ToolChoiceFunction>(&value)) {
    w.key("name");
    w.string(f->name);
  } else if (const auto* c = std::get_if<ToolChoiceCustom>(&value)) {
    w.key("name");
    w.string(c->name);
  } else if (const auto* m = std::get_if<ToolChoiceMcp>(&value)) {
    w.key("server_label");
    w.string(m->server_label);
    // An absent name leaves the key out, whereas the debug form below prints the name field even
    // when it is empty.
    if (m->name) {
      w.key("name");
      w.string(*m->name);
    }
  }
  w.end_object();
}

void xjson_debug(xjson::DebugWriter& d, const ToolChoice& value) {
  d.raw(variant_names[value.index()]);
  if (const auto* f = std::get_if<ToolChoiceFunction>(&value)) {
    d.raw("(");
    d.text(f->name);
    d.raw(")");
  } else if (const auto* c = std::get_if<ToolChoiceCustom>(&value)) {
    d.raw("(");
    d.text(c->name);
    d.raw(")");
  } else if (const auto* m = std::get_if<ToolChoiceMcp>(&value)) {
    d.raw(" { server_label: ");
    d.text(m->server_label);
    d.raw(", name: ");
    xjson::debug(d, m->name);
    d.raw(" }");
  } else if (const auto* a = std::get_if<ToolChoiceAllowed>(&value)) {
    d.raw("(");
    xjson::debug(d, *a);
    d.raw(")");
  }
}

}  // namespace ai::provider::open_ai::language_model::responses_api::settings
