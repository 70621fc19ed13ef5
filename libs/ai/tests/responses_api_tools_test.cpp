/*
 * Checks how the tool, tool choice, text and reasoning types of the Responses API are read from
 * JSON, and for tools and tool choices also how they are written back and shown in debug text.
 * Input goes through buffer(), which keeps repeated keys, and then through xjson::from_value;
 * read() hands back the value and read_error() the message. Written JSON and error messages are
 * compared whole, so member order and wording are part of what is checked.
 */
#include <gtest/gtest.h>

#include "ai/provider/open_ai/language_model/responses_api/settings/settings.h"
#include "ai/provider/open_ai/language_model/responses_api/tool.h"

namespace ai::provider::open_ai::language_model::responses_api {
namespace responses_api_tools_test {

// Buffered values keep repeated keys, as a streamed event holds them.
xjson::Value buffer(std::string_view text) {
  xjson::ParseOptions options;
  // Needed by the cases with a repeated key: the second `type` must reach from_value to be refused
  // there, and the second of two equal headers must be there to win.
  options.keep_duplicate_keys = true;
  return xjson::parse(text, options).value();
}

// Gives "ok" when the read succeeds, so a text accepted by mistake shows up as a mismatch.
template <class T>
std::string read_error(std::string_view text) {
  auto r = xjson::from_value<T>(buffer(text));
  return r.ok() ? "ok" : r.error().display();
}

// A failed read is recorded and the test goes on with a default T, so T must be default
// constructible. One bad row in a loop does not stop the others.
template <class T>
T read(std::string_view text) {
  auto r = xjson::from_value<T>(buffer(text));
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : T {};
}

// The table follows the order of the alternatives in Tool, because each row's position is compared
// with tool.index(). A new kind needs its row at the matching place and the count below raised.
TEST(ResponsesTool, EveryKindRoundTrips) {
  // Members stand in the order they are written, since the output must equal the input. Filter
  // numbers are doubles and keep their decimal point, as in 3.0. A function's unset description is
  // written as null, while an unset MCP authorization is left out.
  const char* tools[] = {
      R"({"type":"function","name":"get_weather","parameters":{"type":"object","properties":{"city":{"type":"string"}},"required":["city"]},"strict":true,"description":null})",
      R"({"type":"file_search","vector_store_ids":["vs_1"],"filters":{"filters":[{"key":"k","type":"eq","value":3.0},{"key":"k2","type":"in","value":["a","b"]},{"filters":[{"key":"b","type":"ne","value":true}],"type":"or"}],"type":"and"},"max_num_results":20,"ranking_options":{"ranker":"auto","score_threshold":0.5,"hybrid_search":{"embedding_weight":0.25,"text_weight":0.75}}})",
      R"({"type":"computer_use_preview","display_height":768,"display_width":1024,"environment":"browser"})",
      R"({"type":"web_search_preview","search_context_size":"medium","user_location":{"type":"approximate","city":"Paris","country":"FR"}})",
      R"({"type":"web_search","filters":{"allowed_domains":["example.com"]}})",
      R"({"type":"image_generation","action":"auto","background":"opaque","input_fidelity":"high","input_image_mask":{"image_url":"https://m"},"model":"gpt-image-1","moderation":"low","output_compression":100,"output_format":"webp","partial_images":2,"quality":"auto","size":"auto"})",
      R"({"type":"mcp","server_label":"docs","allowed_tools":["search"],"headers":{"X-Key":"1"},"require_approval":{"always":{"read_only":true}},"server_url":"https://mcp.example.com"})",
      R"({"type":"code_interpreter","container":{"type":"auto","memory_limit":"4g","network_policy":{"type":"allowlist","allowed_domains":["pypi.org"],"domain_secrets":[{"domain":"pypi.org","name":"TOKEN","value":"s3cret"}]}}})",
      R"({"type":"custom","name":"python","description":"runs code","format":{"type":"grammar","syntax":"lark","definition":"start: x"}})",
      R"({"type":"local_shell"})",
      R"({"type":"shell","environment":{"type":"container_auto","file_ids":["f"],"memory_limit":"64g","network_policy":{"type":"disabled"}}})",
      R"({"type":"apply_patch"})",
  };
  std::size_t index = 0;
  for (const char* text : tools) {
    Tool tool = read<Tool>(text);
    EXPECT_EQ(tool.index(), index) << text;
    std::string written = xjson::to_json(tool);
    EXPECT_EQ(written, text);
    EXPECT_EQ(read<Tool>(written), tool);
    ++index;
  }
  EXPECT_EQ(index, 12u);
  // The other written forms of the untagged options.
  for (const char* text : { R"({"type":"mcp","server_label":"s","allowed_tools":{"read_only":true},"require_approval":"never"})",
                            R"({"type":"code_interpreter","container":"cntr_1"})" }) {
    // Here allowed_tools is an object instead of a list, require_approval a word and container an
    // id. Each must be written in the form it was read.
    EXPECT_EQ(xjson::to_json(read<Tool>(text)), text);
  }
}

TEST(ResponsesTool, ReadingRules) {
  EXPECT_EQ(read<Tool>(R"({"type":"local_shell","call_id":"x"})").index(), 9u);
  // The tag may also be a position in the list of kinds, counted from 0: 9 is local_shell and 4 is
  // web_search, which reads on its own because it needs no other member.
  EXPECT_EQ(read<Tool>(R"({"type":9})").index(), 9u);
  EXPECT_EQ(read<Tool>(R"({"type":4})").index(), 4u);
  // `parameters` has to be present but may be null; leaving it out is an error in the table below.
  // The description may be missing.
  auto function = read<Tool>(R"({"type":"function","name":"f","parameters":null,"strict":false})");
  EXPECT_TRUE(std::get<ToolFunction>(function).parameters.is_null());
  EXPECT_FALSE(std::get<ToolFunction>(function).description.has_value());
  auto shell = read<Tool>(R"({"type":"shell","environment":null})");
  EXPECT_FALSE(std::get<ShellTool>(shell).environment.has_value());
  auto text_format = read<Tool>(R"({"type":"custom","name":"c","format":{"type":"text","definition":"x"}})");
  EXPECT_EQ(std::get<ToolCustom>(text_format).format->index(), 0u);
  auto auto_env = read<ShellToolEnvironment>(R"({"type":"container_auto"})");
  EXPECT_EQ(std::get<ShellToolEnvironmentContainerAuto>(auto_env), ShellToolEnvironmentContainerAuto {});
  // Read without a `type`, since the tag belongs to Tool and not to McpTool. Of two headers named
  // "a" the last one wins, giving "2".
  auto headers = read<McpTool>(R"({"server_label":"s","headers":{"a":"1","a":"2"}})");
  EXPECT_EQ(headers.headers->at("a"), "2");
  auto approval = read<McpTool>(R"({"server_label":"s","require_approval":{"never":{"tool_names":["x"]}}})");
  const auto& filter = std::get<McpApprovalFilter>(*approval.require_approval);
  EXPECT_FALSE(filter.always.has_value());
  EXPECT_EQ(filter.never->tool_names->at(0), "x");
  // An enum value may also be written as a map with its name as the single key and null as the
  // value; an empty map is refused below.
  auto context = read<WebSearch>(R"({"search_context_size":{"high":null}})");
  EXPECT_EQ(context.search_context_size, SearchContextSize::High);
  // A whole number is accepted for a float, but the integer max_num_results refuses 20.0.
  auto ranking = read<RankingOptions>(R"({"score_threshold":1})");
  EXPECT_EQ(ranking.score_threshold, 1.0f);
  // This type has no tag of its own: key, type and value make it a comparison, and the extra
  // `filters` does not change that. The integer 3 is held as the double 3.0.
  auto comparison = read<FileSearchFilters>(R"({"key":"k","type":"eq","value":3,"filters":[]})");
  EXPECT_EQ(std::get<double>(std::get<ComparisonFilter>(comparison).value), 3.0);
  auto empty_list = read<ComparisonFilterValue>("[]");
  EXPECT_EQ(empty_list.index(), 3u);
  // Once the tag says disabled, allowed_domains is not checked, so even a 5 in place of a list is
  // no error.
  auto disabled = read<NetworkPolicy>(R"({"type":"disabled","allowed_domains":5})");
  EXPECT_EQ(disabled.index(), 0u);

  // A tag of 12 is one past the last position, 11, while -1 is no position at all and gets a
  // different message. In the same way, 256 is one past the u8 limit of 255.
  struct Case {
    // An array is read by position, the tag first: `["function","f",{}]` leaves two elements for
    // the four members of a function, hence "invalid length 2".
    const char* text;
    // An untagged type reports only that no alternative matched, so the memory limit "2g" gives a
    // general message inside a code interpreter container. The shell environment is tagged, so
    // there the same mistake names the bad value and the allowed ones.
    const char* error;
  } cases[] = {
      { R"({"type":"web_search_preview_2025_03_11"})",
        "unknown variant `web_search_preview_2025_03_11`, expected one of `function`, `file_search`, `computer_use_preview`, "
        "`web_search_preview`, `web_search`, `image_generation`, `mcp`, `code_interpreter`, `custom`, `local_shell`, "
        "`shell`, `apply_patch`" },
      { R"({"type":12})", "invalid value: integer `12`, expected variant index 0 <= i < 12" },
      { R"({"type":-1})", "invalid type: integer `-1`, expected variant identifier" },
      { R"("function")", "invalid type: string \"function\", expected internally tagged enum Tool" },
      { R"({"type":"mcp","type":"mcp"})", "duplicate field `type`" },
      { R"({"type":"function","name":"f","parameters":{}})", "missing field `strict`" },
      { R"({"type":"function","name":"f","parameters":{},"strict":null})", "invalid type: null, expected a boolean" },
      { R"({"type":"function","name":"f","strict":true})", "missing field `parameters`" },
      { R"(["function","f",{}])", "invalid length 2, expected struct variant Tool::Function with 4 elements" },
      { R"({"type":"file_search"})", "missing field `vector_store_ids`" },
      { R"({"type":"file_search","vector_store_ids":[1]})", "invalid type: integer `1`, expected a string" },
      { R"({"type":"file_search","vector_store_ids":[],"max_num_results":256})", "invalid value: integer `256`, expected u8" },
      { R"({"type":"file_search","vector_store_ids":[],"max_num_results":20.0})",
        "invalid type: floating point `20.0`, expected u8" },
      { R"({"type":"file_search","vector_store_ids":[],"ranking_options":{"hybrid_search":{"embedding_weight":1}}})",
        "missing field `text_weight`" },
      { R"({"type":"file_search","vector_store_ids":[],"filters":{"type":"xor","filters":[]}})",
        "data did not match any variant of untagged enum FileSearchFilters" },
      { R"({"type":"computer_use_preview","display_height":768,"display_width":-1,"environment":"browser"})",
        "invalid value: integer `-1`, expected u64" },
      { R"({"type":"computer_use_preview","display_height":768,"display_width":1,"environment":"dos"})",
        "unknown variant `dos`, expected one of `windows`, `mac`, `linux`, `ubuntu`, `browser`" },
      { R"({"type":"web_search","search_context_size":{}})", "invalid value: map, expected map with a single key" },
      { R"({"type":"web_search","search_context_size":1})", "invalid type: integer `1`, expected string or map" },
      { R"({"type":"web_search","search_context_size":"huge"})",
        "unknown variant `huge`, expected one of `low`, `high`, `medium`" },
      { R"({"type":"web_search","user_location":{"city":"x"}})", "missing field `type`" },
      { R"({"type":"web_search","user_location":{"type":"exact"}})", "unknown variant `exact`, expected `approximate`" },
      { R"({"type":"image_generation","size":"1024X1024"})",
        "unknown variant `1024X1024`, expected one of `1024x1024`, `1024x1536`, `1536x1024`, `auto`" },
      { R"({"type":"mcp"})", "missing field `server_label`" },
      { R"({"type":"mcp","server_label":"s","headers":{"a":null}})", "invalid type: null, expected a string" },
      { R"({"type":"mcp","server_label":"s","require_approval":5})",
        "data did not match any variant of untagged enum McpRequireApproval" },
      { R"({"type":"mcp","server_label":"s","allowed_tools":[true]})",
        "data did not match any variant of untagged enum McpAllowedTools" },
      { R"({"type":"code_interpreter","container":{"memory_limit":"4g"}})",
        "data did not match any variant of untagged enum CodeInterpreterContainer" },
      { R"({"type":"code_interpreter","container":{"type":"auto","memory_limit":"2g"}})",
        "data did not match any variant of untagged enum CodeInterpreterContainer" },
      { R"({"type":"code_interpreter","container":null})",
        "data did not match any variant of untagged enum CodeInterpreterContainer" },
      { R"({"type":"code_interpreter"})", "missing field `container`" },
      { R"({"type":"shell","environment":{"type":"container_auto","memory_limit":"2g"}})",
        "unknown variant `2g`, expected one of `1g`, `4g`, `16g`, `64g`" },
      { R"({"type":"shell","environment":{"type":"container_reference"}})", "missing field `container_id`" },
      { R"({"type":"shell","environment":{"type":"container_auto","network_policy":{"type":"allowlist"}}})",
        "missing field `allowed_domains`" },
      { R"({"type":"custom","name":"c","format":{"type":"grammar","syntax":"lark"}})", "missing field `definition`" },
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<Tool>(c.text), c.error) << c.text;
}

TEST(ResponsesTool, DiagnosticFormHidesSecrets) {
  auto mcp = read<Tool>(R"({"type":"mcp","server_label":"s","authorization":"Bearer abc","headers":{"X-Key":"secret"}})");
  std::string text = xjson::to_debug(mcp);
  EXPECT_EQ(text.find("abc"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  // Only the value is replaced: Some("...") still shows that an authorization was set, and an
  // unset one prints None. Header names stay readable in the same way.
  EXPECT_NE(text.find("authorization: Some(\"...\")"), std::string::npos) << text;
  EXPECT_NE(text.find("headers: Some({\"X-Key\": \"...\"})"), std::string::npos) << text;
  auto none = read<Tool>(R"({"type":"mcp","server_label":"s"})");
  EXPECT_NE(xjson::to_debug(none).find("authorization: None"), std::string::npos);
  auto secret = read<DomainSecret>(R"({"domain":"d","name":"n","value":"v4lue"})");
  EXPECT_EQ(xjson::to_debug(secret), "DomainSecret { domain: \"d\", name: \"n\", value: \"...\" }");
  // A kind without members prints as its bare name, while one with members wraps its struct.
  EXPECT_EQ(xjson::to_debug(read<Tool>(R"({"type":"apply_patch"})")), "ApplyPatch");
  EXPECT_EQ(xjson::to_debug(read<Tool>(R"({"type":"shell"})")), "Shell(ShellTool { environment: None })");
}

TEST(ResponsesSettings, ToolChoice) {
  using settings::ToolChoiceMcp;
  // The plain modes are bare strings and the other choices are objects with a `type`. Neither form
  // accepts the other's names, as the first two error rows show.
  EXPECT_EQ(read<ToolChoice>(R"("auto")").kind(), ToolChoice::Auto);
  EXPECT_EQ(read<ToolChoice>(R"("none")").kind(), ToolChoice::None);
  EXPECT_EQ(read<ToolChoice>(R"({"type":"file_search","x":1})").kind(), ToolChoice::FileSearch);
  // A repeated `name` is allowed and the last one wins, where a repeated `type` in a Tool is an
  // error.
  auto function = read<ToolChoice>(R"({"type":"function","name":"a","name":"b"})");
  EXPECT_EQ(std::get<settings::ToolChoiceFunction>(function).name, "b");
  // An optional name of the wrong type counts as absent. A function's name is required, so the
  // same mistake there becomes "missing field `name`".
  auto mcp = read<ToolChoice>(R"({"type":"mcp","server_label":"docs","name":7})");
  EXPECT_FALSE(std::get<ToolChoiceMcp>(mcp).name.has_value());
  auto allowed = read<ToolChoice>(R"({"type":"allowed_tools","mode":"auto","tools":null})");
  EXPECT_TRUE(std::get<ToolChoiceAllowed>(allowed).tools.empty());
  EXPECT_EQ(std::get<ToolChoiceAllowed>(allowed).type, "allowed_tools");
  // A tag that is not a string is reported as missing: `{"type":3}` gives "missing field `type`",
  // although Tool would take the 3 as a position.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      { R"("file_search")", "unknown variant `file_search`, expected one of `none`, `auto`, `required`" },
      { R"({"type":"auto"})",
        "unknown variant `auto`, expected one of `file_search`, `web_search_preview`, `web_search_preview_2025_03_11`, "
        "`computer_use_preview`, `code_interpreter`, `image_generation`, `function`, `mcp`, `custom`, `apply_patch`, "
        "`shell`, `allowed_tools`" },
      { R"({"type":"function","function":{"name":"f"}})", "missing field `name`" },
      { R"({"type":"function","name":5})", "missing field `name`" },
      { R"({"type":3})", "missing field `type`" },
      { R"({"name":"f"})", "missing field `type`" },
      { R"({"type":"allowed_tools"})", "missing field `mode`" },
      { "true", "invalid type: boolean `true`, expected string or struct" },
      { "[]", "invalid type: sequence, expected string or struct" },
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<ToolChoice>(c.text), c.error) << c.text;
  // Every kind writes a form that reads back to itself.
  for (const char* text : { R"("required")", R"({"type":"web_search_preview_2025_03_11"})", R"({"type":"custom","name":"c"})",
                            R"({"type":"mcp","server_label":"docs","name":"search"})",
                            R"({"mode":"required","tools":[{"type":"function","name":"f"}],"type":"allowed_tools"})",
                            R"({"type":"shell"})" }) {
    // The allowed_tools row puts mode and tools before type because they are written in that
    // order.
    EXPECT_EQ(xjson::to_json(read<ToolChoice>(text)), text);
  }
  // These print values read at the top of the test: the function shows "b", the name that won, and
  // the MCP choice shows None for the dropped 7.
  EXPECT_EQ(xjson::to_debug(function), "Function(\"b\")");
  EXPECT_EQ(xjson::to_debug(mcp), "Mcp { server_label: \"docs\", name: None }");
  EXPECT_EQ(xjson::to_debug(allowed), "AllowedTools(ToolChoiceAllowed { mode: \"auto\", tools: [], type: \"allowed_tools\" })");
  EXPECT_EQ(xjson::to_debug(read<ToolChoice>(R"("required")")), "Required");
}

TEST(ResponsesSettings, TextAndReasoning) {
  using settings::Reasoning;
  // The schema must be present but may be null, and a null verbosity is accepted as well.
  auto text = read<TextConfig>(R"({"format":{"type":"json_schema","schema":null,"description":"d","name":"n"},"verbosity":null})");
  const auto& schema = std::get<settings::TextFormatJsonSchema>(text.format);
  EXPECT_TRUE(schema.schema.is_null());
  EXPECT_FALSE(schema.strict.has_value());
  EXPECT_EQ(read<TextConfig>(R"({"format":{"type":"text","schema":{},"name":"x"}})").format.index(), 0u);
  EXPECT_EQ(read_error<TextConfig>(R"({"verbosity":"low"})"), "missing field `format`");
  EXPECT_EQ(read_error<TextConfig>(R"({"format":{"type":"text"},"verbosity":"max"})"),
            "unknown variant `max`, expected one of `low`, `medium`, `high`");
  // The description is required for a schema format, unlike for a function tool, where it may be
  // missing.
  EXPECT_EQ(read_error<TextConfig>(R"({"format":{"type":"json_schema","schema":{},"name":"n"}})"), "missing field `description`");
  // An optional `strict` of the wrong type is an error, not dropped like the MCP name of a tool
  // choice.
  EXPECT_EQ(read_error<TextConfig>(R"({"format":{"type":"json_schema","schema":{},"description":"d","name":"n","strict":"yes"}})"),
            "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(read_error<TextConfig>(R"({"format":{"type":"json"}})"),
            "unknown variant `json`, expected one of `text`, `json_schema`, `json_object`");
  // An integer tag is a position here too; with three formats, 0 to 2 are valid and 3 is one too
  // many.
  EXPECT_EQ(read_error<TextConfig>(R"({"format":{"type":3}})"), "invalid value: integer `3`, expected variant index 0 <= i < 3");
  auto reasoning = read<Reasoning>(R"({"effort":"xhigh","summary":"detailed"})");
  EXPECT_EQ(reasoning.effort, ReasoningEffort::XHigh);
  // The array form fills the members in order, effort first, and a null leaves its member unset.
  EXPECT_EQ(read<Reasoning>(R"([null,"auto"])"), (Reasoning { std::nullopt, ReasoningSummaryMode::Auto }));
  EXPECT_EQ(read<Reasoning>("{}"), Reasoning {});
  EXPECT_EQ(read_error<Reasoning>(R"({"effort":"extreme"})"),
            "unknown variant `extreme`, expected one of `none`, `minimal`, `low`, `medium`, `high`, `xhigh`");
  EXPECT_EQ(read_error<Reasoning>(R"({"effort":"x-high"})"),
            "unknown variant `x-high`, expected one of `none`, `minimal`, `low`, `medium`, `high`, `xhigh`");
}

}  // namespace responses_api_tools_test
}  // namespace ai::provider::open_ai::language_model::responses_api
