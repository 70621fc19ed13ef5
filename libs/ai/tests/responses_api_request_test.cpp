/*
 * Checks the exact JSON text that a Responses API request and its parts are written as, with some
 * texts also read back. Most tests start from a small request made by one helper, set the members
 * under test and compare the whole output string, so key order, number form and the choice between
 * a null and a left-out key are all part of what is checked. Tools and whole requests go from text
 * to value and back to the same text, while input items and tool options are built in code. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ai/provider/open_ai/language_model/responses_api/request.h"

namespace ai::provider::open_ai::language_model::responses_api {
namespace responses_api_request_test {

// Parses the text into a T, so T needs a default constructor. A parse error is recorded with the
// text and the reader's message, but the check is not fatal: the caller gets an empty T and
// carries on, so a broken text may show up as two failures, this one and the later comparison.
template <class T>
T read(std::string_view text) {
  auto r = xjson::from_str<T>(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : T {};
}

// Sets just the two members that the expected texts start with. Whatever a test does not set
// afterwards stays unset and is not written, which is why those texts can begin with the model and
// input keys and go straight on to the member under test.
Request minimal(Input input) {
  Request request;
  request.model = OpenAIModel::Gpt5;
  request.input = std::move(input);
  return request;
}

// A plain string input is written as a JSON string and not as a list, with its inner quotes
// escaped. The comparison covers the whole object, so it also shows that unset optional members
// leave no key behind, not even a null.
TEST(ResponsesRequest, ModelAndTextInputOnly) {
  EXPECT_EQ(serialize_request(minimal(xstd::SharedString("Hi \"you\""))), R"({"model":"gpt-5","input":"Hi \"you\""})");
  Request dated = minimal(xstd::SharedString("x"));
  // The underscores in the enumerator stand where the written name has dashes, so O3_2025_04_16
  // must come out as o3-2025-04-16.
  dated.model = OpenAIModel::O3_2025_04_16;
  EXPECT_EQ(serialize_request(dated), R"({"model":"o3-2025-04-16","input":"x"})");
}

// Fills the request and compares one long string, so moving a member in the writer's order breaks
// this test even when the JSON means the same. The values are picked to show that set is not the
// same as non-zero: 0 for max_output_tokens and false for parallel_tool_calls and background must
// still be written.
TEST(ResponsesRequest, EveryMemberInOrder) {
  // The list form of the input mixes two shapes. The message carries its status as null, while the
  // reference is written with nothing but its type and id.
  Request request = minimal(std::vector<InputListItem> {
      input_message(MessageRole::User, ai::Content(xstd::SharedString("Hello"))),
      ItemReference { "msg_1" },
  });
  // The include values are written in the order given here, not sorted.
  request.include = { Include::ReasoningEncryptedContent, Include::MessageOutputTextLogprobs, Include::FileSearchCallResults };
  request.instructions = xstd::SharedString("Be brief.");
  request.max_output_tokens = 0;
  // The keys are given as b then a but expected as a then b, because std::map iterates in key
  // order. The written metadata therefore does not depend on the order of insertion.
  request.metadata = std::map<std::string, xstd::SharedString> { { "b", xstd::SharedString("2") }, { "a", xstd::SharedString("1") } };
  request.parallel_tool_calls = false;
  request.previous_response_id = xstd::SharedString("resp_1");
  request.reasoning = settings::Reasoning { ReasoningEffort::XHigh, ReasoningSummaryMode::Concise };
  request.service_tier = ServiceTier::Priority;
  request.store = true;
  request.stream = true;
  request.temperature = 0.7;
  request.text = TextConfig { TextFormat(settings::TextFormatText {}), Verbosity::Low };
  request.tool_choice = ToolChoice(settings::ToolChoiceFunction { { "lookup" } });
  request.tools = std::vector<Tool> { Tool(ToolLocalShell {}) };
  // A whole number held as a floating value keeps its fraction, so this is written as 1.0 and not
  // as 1.
  request.top_p = 1.0;
  request.truncation = Truncation::Disabled;
  request.user = xstd::SharedString("u-1");
  request.background = false;
  request.max_tool_calls = 3;
  request.top_logprobs = 5;
  EXPECT_EQ(serialize_request(request),
            R"({"model":"gpt-5","input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"Hello"}],"status":null},)"
            R"({"type":"item_reference","id":"msg_1"}],)"
            R"("include":["reasoning.encrypted_content","message.output_text.logprobs","file_search_call.results"],)"
            R"("instructions":"Be brief.","max_output_tokens":0,"metadata":{"a":"1","b":"2"},"parallel_tool_calls":false,)"
            R"("previous_response_id":"resp_1","reasoning":{"effort":"xhigh","summary":"concise"},"service_tier":"priority",)"
            R"("store":true,"stream":true,"temperature":0.7,"text":{"format":{"type":"text"},"verbosity":"low"},)"
            R"("tool_choice":{"type":"function","name":"lookup"},"tools":[{"type":"local_shell"}],"top_p":1.0,)"
            R"("truncation":"disabled","user":"u-1","background":false,"max_tool_calls":3,"top_logprobs":5})");
}

// Covers how nested settings and unusual numbers are written. An unset setting has no key at all,
// but a Reasoning that is set and empty writes both its members as null. A TextConfig is different
// again: its verbosity is left out when unset, while the strict member of a JSON schema format
// stays as null.
TEST(ResponsesRequest, SettingsWrittenForms) {
  // Each row sets one of the three settings and leaves the others unset, so tail holds exactly one
  // key with its value. JSON has no way to write infinity, hence the row that expects null for it,
  // and 1e-7 must keep its exponent form.
  struct Case {
    std::optional<settings::Reasoning> reasoning;
    std::optional<TextConfig> text;
    std::optional<double> temperature;
    const char* tail;
  } cases[] = {
      { settings::Reasoning {}, std::nullopt, std::nullopt, R"("reasoning":{"effort":null,"summary":null})" },
      { settings::Reasoning { ReasoningEffort::None, std::nullopt }, std::nullopt, std::nullopt,
        R"("reasoning":{"effort":"none","summary":null})" },
      { std::nullopt, TextConfig { TextFormat(settings::TextFormatJsonSchema { xjson::Value::object(), "", "", std::nullopt }), std::nullopt },
        std::nullopt, R"("text":{"format":{"type":"json_schema","schema":{},"description":"","name":"","strict":null}})" },
      { std::nullopt, TextConfig { TextFormat(settings::TextFormatJsonObject {}), Verbosity::High }, std::nullopt,
        R"("text":{"format":{"type":"json_object"},"verbosity":"high"})" },
      { std::nullopt, std::nullopt, std::numeric_limits<double>::infinity(), R"("temperature":null)" },
      { std::nullopt, std::nullopt, 1e-7, R"("temperature":1e-7)" },
  };
  for (const Case& c : cases) {
    Request request = minimal(xstd::SharedString("x"));
    request.reasoning = c.reasoning;
    request.text = c.text;
    request.temperature = c.temperature;
    // The tail goes between a fixed start and the closing brace. The first row gives
    // {"model":"gpt-5","input":"x","reasoning":{"effort":null,"summary":null}}, so a tail must
    // bring neither a leading comma nor the final brace.
    std::string expected = std::string(R"({"model":"gpt-5","input":"x",)") + c.tail + "}";
    EXPECT_EQ(serialize_request(request), expected);
  }
}

// A tool choice has two written shapes: modes such as none and required are bare strings, and a
// choice of a particular tool is an object with a type. The MCP rows differ only in the tool name,
// which leaves no key when it is unset.
TEST(ResponsesRequest, ToolChoiceForms) {
  // The allowed tools are kept as raw JSON values, so they are written with the keys they were
  // read with. In this form the type key comes last, after mode and tools, unlike the other object
  // forms here.
  settings::ToolChoiceAllowed allowed;
  allowed.mode = "required";
  allowed.tools = { read<xjson::Value>(R"({"type":"function","name":"f"})") };
  struct Case {
    ToolChoice choice;
    const char* json;
  } cases[] = {
      { ToolChoice::of(ToolChoice::None), R"("none")" },
      { ToolChoice::of(ToolChoice::Required), R"("required")" },
      { ToolChoice::of(ToolChoice::WebSearchPreview2025_03_11), R"({"type":"web_search_preview_2025_03_11"})" },
      { ToolChoice(settings::ToolChoiceMcp { "docs", std::nullopt }), R"({"type":"mcp","server_label":"docs"})" },
      { ToolChoice(settings::ToolChoiceMcp { "docs", xstd::SharedString("search") }),
        R"({"type":"mcp","server_label":"docs","name":"search"})" },
      { ToolChoice(settings::ToolChoiceCustom { { "c" } }), R"({"type":"custom","name":"c"})" },
      { ToolChoice(allowed), R"({"mode":"required","tools":[{"type":"function","name":"f"}],"type":"allowed_tools"})" },
  };
  for (const Case& c : cases) {
    Request request = minimal(xstd::SharedString("x"));
    request.tool_choice = c.choice;
    EXPECT_EQ(serialize_request(request), std::string(R"({"model":"gpt-5","input":"x","tool_choice":)") + c.json + "}");
  }
}

// Each tool as the request writes it: absent options left out, except the
// function tool's description, which is written as null.
TEST(ResponsesRequest, ToolsWrittenForms) {
  // Each text is both the input and the expected output, so a new entry must use the writer's own
  // key order, number form and lack of spaces. Some pairs guard the difference between empty and
  // absent: web_search with filters {} must not gain an allowed_domains key, and one with an empty
  // allowed_domains list must not lose it. Others cover members with two shapes, such as a
  // container given as an id string or as an object.
  const char* tools[] = {
      R"({"type":"function","name":"f","parameters":{"type":"object"},"strict":true,"description":null})",
      R"({"type":"file_search","vector_store_ids":[]})",
      R"({"type":"file_search","vector_store_ids":["vs"],"filters":{"filters":[{"key":"n","type":"gte","value":5.0},{"key":"k","type":"in","value":["a","b"]}],"type":"and"},"max_num_results":4,"ranking_options":{"score_threshold":0.25,"hybrid_search":{"embedding_weight":0.5,"text_weight":0.5}}})",
      R"({"type":"computer_use_preview","display_height":768,"display_width":1024,"environment":"ubuntu"})",
      R"({"type":"web_search_preview","user_location":{"type":"approximate","country":"FR"}})",
      R"({"type":"web_search","filters":{}})",
      R"({"type":"web_search","filters":{"allowed_domains":[]},"search_context_size":"low"})",
      R"({"type":"image_generation"})",
      R"({"type":"image_generation","action":"edit","background":"transparent","input_fidelity":"low","input_image_mask":{},"model":"gpt-image-1","moderation":"auto","output_compression":80,"output_format":"jpeg","partial_images":2,"quality":"medium","size":"1536x1024"})",
      R"({"type":"mcp","server_label":"docs"})",
      R"({"type":"mcp","server_label":"docs","allowed_tools":{"read_only":false},"authorization":"tok","connector_id":"c","headers":{"X-A":"1"},"require_approval":{"never":{"tool_names":["read"]}},"server_description":"d","server_url":"https://mcp.example.com"})",
      R"({"type":"mcp","server_label":"docs","allowed_tools":["a","b"],"require_approval":"always"})",
      R"({"type":"code_interpreter","container":"cntr_1"})",
      R"({"type":"code_interpreter","container":{"type":"auto","memory_limit":"16g","network_policy":{"type":"allowlist","allowed_domains":[]}}})",
      R"({"type":"custom","name":"c"})",
      R"({"type":"custom","name":"c","description":"d","format":{"type":"grammar","syntax":"regex","definition":"\\d+"}})",
      R"({"type":"custom","name":"c","format":{"type":"text"}})",
      R"({"type":"local_shell"})",
      R"({"type":"shell"})",
      R"({"type":"shell","environment":{"type":"container_auto","file_ids":["f"],"network_policy":{"type":"allowlist","allowed_domains":["pypi.org"],"domain_secrets":[{"domain":"pypi.org","name":"T","value":"v"}]}}})",
      R"({"type":"shell","environment":{"type":"container_reference","container_id":"c1"}})",
      R"({"type":"shell","environment":{"type":"local"}})",
      R"({"type":"apply_patch"})",
  };
  for (const char* text : tools) {
    Request request = minimal(xstd::SharedString("x"));
    // Only one tool is put in the list at a time, so a mismatch points to a single entry of the
    // table.
    request.tools = std::vector<Tool> { read<Tool>(text) };
    EXPECT_EQ(serialize_request(request), std::string(R"({"model":"gpt-5","input":"x","tools":[)") + text + "]}");
  }
}

// Writes the option types directly, without reading them first, so these checks do not depend on
// the reader agreeing with the writer.
TEST(ResponsesRequest, ToolOptionWriters) {
  // Only the country is set. The type is written as approximate all the same, and the unset places
  // leave no key.
  UserLocation location;
  location.country = xstd::SharedString("NL");
  EXPECT_EQ(xjson::to_json(location), R"({"type":"approximate","country":"NL"})");

  // A default allowlist still writes its empty domain list, since that list is not optional, but
  // it shows no key for domain secrets.
  NetworkPolicyAllowlist allowlist;
  EXPECT_EQ(xjson::to_json(NetworkPolicy(allowlist)), R"({"type":"allowlist","allowed_domains":[]})");
  EXPECT_EQ(xjson::to_json(NetworkPolicy(NetworkPolicyDisabled {})), R"({"type":"disabled"})");

  // The three filters cover a number, a list of strings and a boolean as the compared value. The
  // written operator names are short, so NotIn becomes nin and NotEqual becomes ne, and 5.0 keeps
  // its fraction. In the compound filter the type follows the filters.
  CompoundFilter compound;
  compound.type = CompoundOperator::And;
  compound.filters.push_back(ComparisonFilter { "size", ComparisonOperator::Equals, ComparisonFilterValue(5.0) });
  compound.filters.push_back(ComparisonFilter { "tag", ComparisonOperator::NotIn,
                                                ComparisonFilterValue(std::vector<xstd::SharedString> { "a", "b" }) });
  compound.filters.push_back(ComparisonFilter { "ok", ComparisonOperator::NotEqual, ComparisonFilterValue(true) });
  EXPECT_EQ(xjson::to_json(FileSearchFilters(compound)),
            R"({"filters":[{"key":"size","type":"eq","value":5.0},{"key":"tag","type":"nin","value":["a","b"]},)"
            R"({"key":"ok","type":"ne","value":true}],"type":"and"})");

  // A read_only of false is a set value and is written. With nothing set, these types are written
  // as an empty object and not as null.
  EXPECT_EQ(xjson::to_json(McpToolFilter { false, std::nullopt }), R"({"read_only":false})");
  EXPECT_EQ(xjson::to_json(McpToolFilter {}), "{}");
  EXPECT_EQ(xjson::to_json(McpApprovalFilter {}), "{}");
  EXPECT_EQ(xjson::to_json(RankingOptions {}), "{}");
}

// Every input item kind, built in code, in its written form.
TEST(ResponsesRequest, InputItemsWrittenForms) {
  // This message has its role and status as separate members and two kinds of content. The text
  // part's log probabilities are unset and leave no key, but its empty annotation list is written
  // as [].
  OutputMessage output;
  output.id = "msg_1";
  output.role = MessageRole::Assistant;
  output.status = ItemStatus::Completed;
  output.content.push_back(ContentOutputText { "Hi", {}, std::nullopt });
  output.content.push_back(ContentRefusal { "No" });

  // The two searches differ only in results. Unset results leave no key, while the copy gets a
  // list whose first entry is all unset and must still appear, as {}. The score 0.5 is exact in
  // binary, so a float prints it without extra digits.
  FileSearchCall search { "fs_1", { "q" }, SearchCallStatus::Failed, std::nullopt };
  FileSearchCall search_results = search;
  search_results.results = std::vector<FileSearchResult> { FileSearchResult {}, FileSearchResult { std::nullopt, xstd::SharedString("f"), std::nullopt, 0.5f, std::nullopt } };

  // With quality unset the item still writes it as null, while the unset result and size leave no
  // key. The full copy sets all three, so both forms of each are checked.
  ImageGenerationCall image;
  image.id = "ig_1";
  image.status = ImageGenerationStatus::Completed;
  ImageGenerationCall image_full = image;
  image_full.result = xstd::SharedString("iVBOR");
  image_full.size = ImageSize::_1024x1024;
  image_full.quality = ImageQuality::Low;

  // The safety check sets just its id, and its two unset members leave no key. The click is
  // written with its own type, a lower-case button name and the coordinates x 1 and y 2.
  ComputerCall computer;
  computer.id = "cu_1";
  computer.action = ComputerActionClick { ClickButton::Wheel, 1, 2 };
  computer.call_id = "call_1";
  computer.pending_safety_checks = { SafetyCheck { std::nullopt, "sc_1", std::nullopt } };
  computer.status = ItemStatus::InProgress;

  // Sets nothing but the call id. Here the unset members are written as null, the two inside the
  // screenshot output included, in contrast to the computer call above, whose check drops them.
  ComputerCallOutput computer_output;
  computer_output.call_id = "call_1";

  // The arguments are JSON text held in a string, not a JSON value. Writing the item escapes them
  // once more, so {"a":1} appears as a quoted string with backslashes before its inner quotes.
  FunctionCall function { "{\"a\":1}", "call_2", std::nullopt, "f", std::nullopt };
  // A function result can be one string or a list of parts. The first form writes its unset id and
  // status as null. The second becomes an array in which each part has its own type, and the unset
  // members of the image and file parts leave no key.
  FunctionCallOutput function_output { std::nullopt, std::nullopt, "call_2", FunctionCallOutputValue(xstd::SharedString("42")) };
  FunctionCallOutput function_parts { xstd::SharedString("fco_1"), ItemStatus::Completed, "call_2",
                                      FunctionCallOutputValue(std::vector<FunctionCallOutputPart> {
                                          InputText { "t" }, FunctionCallOutputImage { std::nullopt, std::nullopt, xstd::SharedString("https://i") },
                                          InputFile { std::nullopt, xstd::SharedString("file_1"), std::nullopt, std::nullopt } }) };

  // The status is left unset and is expected as null, after the summary.
  Reasoning reasoning;
  reasoning.id = "rs_1";
  reasoning.summary = { ReasoningSummaryText { "s" } };

  // No code and no outputs are set, and both are expected as null, each in its own place between
  // the other keys.
  CodeInterpreterCall code;
  code.id = "ci_1";
  code.container_id = "cntr";
  code.status = CodeInterpreterStatus::Interpreting;

  // The action_type member is written under the key type, and it comes after the command.
  LocalShellCall local;
  local.id = "lsh_1";
  local.action.command = { "ls" };
  local.action.action_type = "exec";
  local.call_id = "call_3";

  ShellCall shell;
  shell.id = "sh_1";
  shell.action.commands = { "ls", "pwd" };
  shell.call_id = "call_4";
  shell.status = ItemStatus::Completed;

  // The two outputs swap which stream has text. The values after the outcome are stderr and then
  // stdout, so "e" belongs to stderr in the first and "o" to stdout in the second, and a mix-up of
  // the two would fail. The exit code of -1 checks that the sign is kept.
  ShellCallOutput shell_output;
  shell_output.id = "sho_1";
  shell_output.call_id = "call_4";
  shell_output.status = ItemStatus::Incomplete;
  shell_output.output = { ShellCallOutputContent { ShellOutcome(ShellOutcomeExit { -1 }), "e", "" },
                          ShellCallOutputContent { ShellOutcome(ShellOutcomeTimeout {}), "", "o" } };

  // Deleting a file needs just a path, so the written operation has a type and a path and no diff.
  ApplyPatchCall patch;
  patch.call_id = "call_5";
  patch.operation = PatchOperationDeleteFile { "a.txt" };
  patch.status = CallProgressStatus::Completed;

  ApplyPatchCallOutput patch_output;
  patch_output.call_id = "call_5";
  patch_output.status = DoneStatus::Failed;

  // The arguments are again a string, so {} is written inside quotes. The members not set here
  // leave no key.
  McpCall mcp;
  mcp.id = "mcp_1";
  mcp.arguments = "{}";
  mcp.name = "search";
  mcp.server_label = "docs";

  CustomToolCall custom;
  custom.call_id = "call_6";
  custom.input = "x";
  custom.name = "python";

  // Pairs an item with its full text. A row may name a concrete item type, which converts to
  // InputItem, and the table order does not matter to the check after the loop.
  struct Case {
    InputItem item;
    const char* json;
  } cases[] = {
      { input_message(MessageRole::Assistant, ai::Content(xstd::SharedString("Earlier reply"))),
        R"({"type":"message","role":"assistant","content":[{"type":"input_text","text":"Earlier reply"}],"status":null})" },
      { output, R"({"type":"message","content":[{"type":"output_text","text":"Hi","annotations":[]},{"type":"refusal","refusal":"No"}],"id":"msg_1","role":"assistant","status":"completed"})" },
      { search, R"({"type":"file_search_call","id":"fs_1","queries":["q"],"status":"failed"})" },
      { search_results, R"({"type":"file_search_call","id":"fs_1","queries":["q"],"status":"failed","results":[{},{"file_id":"f","score":0.5}]})" },
      { image, R"({"type":"image_generation_call","id":"ig_1","status":"completed","quality":null})" },
      { image_full, R"({"type":"image_generation_call","id":"ig_1","status":"completed","result":"iVBOR","size":"1024x1024","quality":"low"})" },
      { computer, R"({"type":"computer_call","id":"cu_1","action":{"type":"click","button":"wheel","x":1,"y":2},"call_id":"call_1","pending_safety_checks":[{"id":"sc_1"}],"status":"in_progress"})" },
      { computer_output, R"({"type":"computer_call_output","id":null,"status":null,"call_id":"call_1","output":{"type":"computer_screenshot","file_id":null,"image_url":null},"acknowledged_safety_checks":null})" },
      { WebSearchCall { "ws_1", "searching", std::nullopt }, R"({"type":"web_search_call","id":"ws_1","status":"searching"})" },
      { WebSearchCall { "ws_1", "completed", WebSearchAction(WebSearchActionOpenPage {}) },
        R"({"type":"web_search_call","id":"ws_1","status":"completed","action":{"type":"open_page"}})" },
      { function, R"({"type":"function_call","arguments":"{\"a\":1}","call_id":"call_2","id":null,"name":"f","status":null})" },
      { function_output, R"({"type":"function_call_output","id":null,"status":null,"call_id":"call_2","output":"42"})" },
      { function_parts, R"({"type":"function_call_output","id":"fco_1","status":"completed","call_id":"call_2","output":[{"type":"input_text","text":"t"},{"type":"input_image","image_url":"https://i"},{"type":"input_file","file_id":"file_1"}]})" },
      { reasoning, R"({"type":"reasoning","id":"rs_1","summary":[{"type":"summary_text","text":"s"}],"status":null})" },
      { code, R"({"type":"code_interpreter_call","id":"ci_1","code":null,"container_id":"cntr","outputs":null,"status":"interpreting"})" },
      { local, R"({"type":"local_shell_call","id":"lsh_1","action":{"command":["ls"],"type":"exec"},"call_id":"call_3","status":null})" },
      { LocalShellCallOutput { std::nullopt, "call_3", "out", std::nullopt }, R"({"type":"local_shell_call_output","call_id":"call_3","output":"out"})" },
      { shell, R"({"type":"shell_call","id":"sh_1","action":{"commands":["ls","pwd"]},"call_id":"call_4","status":"completed"})" },
      { shell_output, R"({"type":"shell_call_output","id":"sho_1","call_id":"call_4","status":"incomplete","output":[{"outcome":{"type":"exit","exit_code":-1},"stderr":"e","stdout":""},{"outcome":{"type":"timeout"},"stderr":"","stdout":"o"}]})" },
      { patch, R"({"type":"apply_patch_call","call_id":"call_5","operation":{"type":"delete_file","path":"a.txt"},"status":"completed"})" },
      { patch_output, R"({"type":"apply_patch_call_output","call_id":"call_5","status":"failed"})" },
      { mcp, R"({"type":"mcp_call","id":"mcp_1","arguments":"{}","name":"search","server_label":"docs"})" },
      { McpApprovalResponse { "apr_1", true, std::nullopt, xstd::SharedString("ok") },
        R"({"type":"mcp_approval_response","approval_request_id":"apr_1","approve":true,"reason":"ok"})" },
      { custom, R"({"type":"custom_tool_call","call_id":"call_6","input":"x","name":"python"})" },
      { CustomToolCallOutput { std::nullopt, "call_6", FunctionCallOutputValue(xstd::SharedString("done")) },
        R"({"type":"custom_tool_call_output","call_id":"call_6","output":"done"})" },
  };
  // One flag for each alternative of the variant, all starting as false. The size comes from the
  // type itself, so the list grows when an alternative is added.
  std::vector<bool> kinds(std::variant_size_v<InputItem::variant>);
  for (const Case& c : cases) {
    EXPECT_EQ(xjson::to_json(c.item), c.json);
    // Rows of the same kind set the same flag, as the two file searches do, so extra rows are
    // harmless.
    kinds[c.item.index()] = true;
  }
  // An alternative without a row fails here with its index. Whoever adds an input item kind must
  // therefore add a case above as well.
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_TRUE(kinds[i]) << "no case for input item " << i;
}

// Turns general message content into input parts. Of the seven parts here, three come through in
// their original order: the two texts and the base64 file, which becomes an image with detail auto
// and a data URL of type image/png. The local file, link, remote file and raw bytes are dropped
// without an error.
TEST(ResponsesRequest, ConversationMessageConversion) {
  ai::Content parts(std::vector<ai::Part> {
      ai::Part::text("Look:"),
      ai::Base64FilePart { { "iVBORw0KGgo=" } },
      ai::FilePart { { "/d/a.pdf", std::nullopt, ai::FileType::Pdf } },
      ai::LinkPart { { "https://x", "page" } },
      ai::RemoteFilePart { { "https://y/z.png" } },
      ai::BytesFilePart { { { 1, 2 } } },
      ai::Part::text("ok?"),
  });
  EXPECT_EQ(xjson::to_json(InputListItem(input_message(MessageRole::User, parts))),
            R"({"type":"message","role":"user","content":[{"type":"input_text","text":"Look:"},)"
            R"({"type":"input_image","detail":"auto","image_url":"data:image/png;base64,iVBORw0KGgo="},)"
            R"({"type":"input_text","text":"ok?"}],"status":null})");
  // When no part can be converted, the message is still written, with an empty content list, and
  // so its role is kept. Content that had no parts to begin with gives the same result.
  ai::Content nothing(std::vector<ai::Part> { ai::FilePart { { "/d/a.txt", xstd::SharedString("a.txt"), ai::FileType::Txt } } });
  EXPECT_EQ(xjson::to_json(InputListItem(input_message(MessageRole::Assistant, nothing))),
            R"({"type":"message","role":"assistant","content":[],"status":null})");
  EXPECT_EQ(xjson::to_json(InputListItem(input_message(MessageRole::User, ai::Content(std::vector<ai::Part> {})))),
            R"({"type":"message","role":"user","content":[],"status":null})");
}

// Reads a request whose input is a list and writes it again. The text already has the writer's key
// order and its nulls, so it can serve as the expected output too.
TEST(ResponsesRequest, InputListReadsBack) {
  const char* text =
      R"({"model":"gpt-4o","input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"a"}],"status":null},)"
      R"({"type":"item_reference","id":"r"},{"type":"function_call_output","id":null,"status":null,"call_id":"c","output":"o"}],"stream":true})";
  Request request = read<Request>(text);
  EXPECT_EQ(request.model, OpenAIModel::Gpt4o);
  const auto& list = std::get<std::vector<InputListItem>>(request.input);
  // This check is fatal because the next ones index into the list, which would be invalid if it
  // were shorter.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].index(), 0u);
  EXPECT_EQ(std::get<ItemReference>(list[1]).id, "r");
  // The number is the position of the function call output among the alternatives of InputItem.
  // Reordering that variant changes it, even though the JSON stays the same.
  EXPECT_EQ(std::get<InputItem>(list[2]).index(), 8u);
  EXPECT_EQ(serialize_request(request), text);
  // A model name outside the known set is a read error and is not kept as free text.
  auto unknown = xjson::from_str<Request>(R"({"model":"gpt-6","input":"x"})");
  ASSERT_FALSE(unknown.ok());
}

}  // namespace responses_api_request_test
}  // namespace ai::provider::open_ai::language_model::responses_api
