/*
 * Holds the plain value types for calls that a model makes, from single actions up to whole call
 * items. An action or source is a std::variant whose alternatives are small structs, and a call
 * item owns one action by value next to its ids and status. The structs hold no logic beyond
 * comparison; the matching source file decides the JSON names and which absent members are left
 * out. Alternatives and tag lists are matched by position, so their order is part of the contract.
 */
#pragma once
// Function, web search and computer call items, with their actions and
// sources, and the pending safety checks of a computer call.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"

namespace ai::provider::open_ai::language_model::responses_api {

// A request to run a named function; the result travels back in a FunctionCallOutput with the same
// call_id.
struct FunctionCall {
  xstd::SharedString arguments;
  // Pairs the call with its output, so it is required, while the item's own id may be absent.
  xstd::SharedString call_id;
  std::optional<xstd::SharedString> id;
  xstd::SharedString name;
  // None is written as null, not left out.
  std::optional<ItemStatus> status;
  bool operator==(const FunctionCall&) const = default;
};
XJSON_DECLARE_RECORD(FunctionCall);

struct WebSearchSourceUrl {
  xstd::SharedString url;
  bool operator==(const WebSearchSourceUrl&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchSourceUrl);

struct WebSearchSourceApi {
  xstd::SharedString name;
  bool operator==(const WebSearchSourceApi&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchSourceApi);

// Has no operator== of its own: comparison falls to that of std::variant, so two sources are equal
// when they hold the same alternative with equal members.
struct WebSearchSource : std::variant<WebSearchSourceUrl, WebSearchSourceApi> {
  using variant::variant;
};
XJSON_DECLARE(WebSearchSource);

// The three members are independent: a search may carry one query, a list of them, both or
// neither, and the absent ones are left out of the JSON.
struct WebSearchActionSearch {
  std::optional<xstd::SharedString> query;
  std::optional<std::vector<xstd::SharedString>> queries;
  // None and an empty list are different values: none drops the key, an empty list keeps it.
  std::optional<std::vector<WebSearchSource>> sources;
  bool operator==(const WebSearchActionSearch&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchActionSearch);

// The url may be missing, so test it before use.
struct WebSearchActionOpenPage {
  std::optional<xstd::SharedString> url;
  bool operator==(const WebSearchActionOpenPage&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchActionOpenPage);

struct WebSearchActionFindInPage {
  std::optional<xstd::SharedString> pattern;
  std::optional<xstd::SharedString> url;
  bool operator==(const WebSearchActionFindInPage&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchActionFindInPage);

// Default construction gives the first alternative, a search with nothing set.
struct WebSearchAction : std::variant<WebSearchActionSearch, WebSearchActionOpenPage, WebSearchActionFindInPage> {
  using variant::variant;
};
XJSON_DECLARE(WebSearchAction);

// A run of the hosted web search; its status is free text.
struct WebSearchCall {
  // Identifies the search item itself; unlike function and computer calls there is no call_id,
  // because no output item answers a hosted search.
  xstd::SharedString id;
  xstd::SharedString status;
  std::optional<WebSearchAction> action;
  bool operator==(const WebSearchCall&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchCall);

// One point of a drag. Coordinates are unsigned, as in the other mouse actions, so a point left of
// or above the origin can't be held.
struct DragCoordinate {
  std::uint64_t x { 0 };
  std::uint64_t y { 0 };
  bool operator==(const DragCoordinate&) const = default;
};
XJSON_DECLARE_RECORD(DragCoordinate);

struct ComputerActionClick {
  // Value-initialised, so a default click holds the enumerator with value zero; set it explicitly
  // when building one.
  ClickButton button {};
  std::uint64_t x { 0 };
  std::uint64_t y { 0 };
  bool operator==(const ComputerActionClick&) const = default;
};
XJSON_DECLARE_RECORD(ComputerActionClick);

struct ComputerActionDoubleClick {
  std::uint64_t x { 0 };
  std::uint64_t y { 0 };
  bool operator==(const ComputerActionDoubleClick&) const = default;
};
XJSON_DECLARE_RECORD(ComputerActionDoubleClick);

struct ComputerActionDrag {
  // The points in the order the pointer visits them; (0, 0) then (50, 20) is a drag between those
  // two.
  std::vector<DragCoordinate> path;
  bool operator==(const ComputerActionDrag&) const = default;
};
XJSON_DECLARE_RECORD(ComputerActionDrag);

struct ComputerActionKeyPress {
  // A list, so a combination such as CTRL and C is two entries, not one joined text.
  std::vector<xstd::SharedString> keys;
  bool operator==(const ComputerActionKeyPress&) const = default;
};
XJSON_DECLARE_RECORD(ComputerActionKeyPress);

struct ComputerActionMove {
  std::uint64_t x { 0 };
  std::uint64_t y { 0 };
  bool operator==(const ComputerActionMove&) const = default;
};
XJSON_DECLARE_RECORD(ComputerActionMove);

// Carries nothing but its tag, so it needs no record declaration; it exists to give the variant a
// distinct alternative.
struct ComputerActionScreenshot {
  bool operator==(const ComputerActionScreenshot&) const = default;
};

// Two pairs of numbers: scroll_x and scroll_y are the scroll amounts, x and y the pointer
// position.
struct ComputerActionScroll {
  std::uint64_t scroll_x { 0 };
  std::uint64_t scroll_y { 0 };
  std::uint64_t x { 0 };
  std::uint64_t y { 0 };
  bool operator==(const ComputerActionScroll&) const = default;
};
XJSON_DECLARE_RECORD(ComputerActionScroll);

struct ComputerActionType {
  xstd::SharedString text;
  bool operator==(const ComputerActionType&) const = default;
};
XJSON_DECLARE_RECORD(ComputerActionType);

struct ComputerActionWait {
  bool operator==(const ComputerActionWait&) const = default;
};

// One action on a computer's screen, mouse or keyboard.
struct ComputerAction
    : std::variant<ComputerActionClick, ComputerActionDoubleClick, ComputerActionDrag, ComputerActionKeyPress,
                   ComputerActionMove, ComputerActionScreenshot, ComputerActionScroll, ComputerActionType,
                   ComputerActionWait> {
  using variant::variant;
};
XJSON_DECLARE(ComputerAction);

// Only the id is certain to be present; code and message are left out of the JSON when absent.
struct SafetyCheck {
  std::optional<xstd::SharedString> code;
  xstd::SharedString id;
  std::optional<xstd::SharedString> message;
  bool operator==(const SafetyCheck&) const = default;
};
XJSON_DECLARE_RECORD(SafetyCheck);

struct ComputerCall {
  xstd::SharedString id;
  // A default call holds a click at (0, 0), the first alternative, so assign the real action
  // before sending one.
  ComputerAction action {};
  // Repeated in the ComputerCallOutput that answers this call; the item's own id is a separate
  // value.
  xstd::SharedString call_id;
  // Not optional: a call with nothing pending has an empty list. The output item has a list of the
  // same type for acknowledging them.
  std::vector<SafetyCheck> pending_safety_checks;
  ItemStatus status {};
  bool operator==(const ComputerCall&) const = default;
};
XJSON_DECLARE_RECORD(ComputerCall);

}  // namespace ai::provider::open_ai::language_model::responses_api
