/*
 * Maps the call structs onto JSON: a record lists its members with their options, and a tagged
 * variant pairs "type" strings with variant names. The tagged lists name no C++ type, so an entry
 * belongs to the alternative at the same position of the std::variant in the header; a new action
 * or source goes at the same place in both. Leaf records come first and the calls that hold them
 * follow. A click at (10, 20) becomes an object tagged "click" with its button, x 10 and y 20. The
 * unit entries, screenshot and wait, carry no members and so have no record here.
 */
#include "ai/provider/open_ai/language_model/responses_api/calls.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

// Here id and status lack skip_if_none(), so an absent one is still written, as null; the optional
// members of the records below are left out instead. Adding or removing that option changes the
// JSON of a call that is replayed as an input item. The arguments are a plain text at this level,
// not a parsed object, so a call with {"a":1} carries those characters as a JSON string.
XJSON_RECORD(FunctionCall, "FunctionCall",
             XJSON_FIELD(arguments),
             XJSON_FIELD(call_id),
             XJSON_FIELD(id),
             XJSON_FIELD(name),
             XJSON_FIELD(status))

XJSON_RECORD(WebSearchSourceUrl, "Url",
             XJSON_FIELD(url))

XJSON_RECORD(WebSearchSourceApi, "Api",
             XJSON_FIELD(name))

XJSON_TAGGED(WebSearchSource, "WebSearchSource", "type",
             xjson::fields("url", "Url"),
             xjson::fields("api", "Api"))

XJSON_RECORD(WebSearchActionSearch, "Search",
             XJSON_FIELD(query).skip_if_none(),
             XJSON_FIELD(queries).skip_if_none(),
             XJSON_FIELD(sources).skip_if_none())

XJSON_RECORD(WebSearchActionOpenPage, "OpenPage",
             XJSON_FIELD(url).skip_if_none())

XJSON_RECORD(WebSearchActionFindInPage, "FindInPage",
             XJSON_FIELD(pattern).skip_if_none(),
             XJSON_FIELD(url).skip_if_none())

XJSON_TAGGED(WebSearchAction, "WebSearchAction", "type",
             xjson::fields("search", "Search"),
             xjson::fields("open_page", "OpenPage"),
             xjson::fields("find_in_page", "FindInPage"))

XJSON_RECORD(WebSearchCall, "WebSearchCall",
             XJSON_FIELD(id),
             XJSON_FIELD(status),
             XJSON_FIELD(action).skip_if_none())

XJSON_RECORD(DragCoordinate, "DragCoordinate",
             XJSON_FIELD(x),
             XJSON_FIELD(y))

XJSON_RECORD(ComputerActionClick, "Click",
             XJSON_FIELD(button),
             XJSON_FIELD(x),
             XJSON_FIELD(y))

XJSON_RECORD(ComputerActionDoubleClick, "DoubleClick",
             XJSON_FIELD(x),
             XJSON_FIELD(y))

XJSON_RECORD(ComputerActionDrag, "Drag",
             XJSON_FIELD(path))

XJSON_RECORD(ComputerActionKeyPress, "KeyPress",
             XJSON_FIELD(keys))

XJSON_RECORD(ComputerActionMove, "Move",
             XJSON_FIELD(x),
             XJSON_FIELD(y))

XJSON_RECORD(ComputerActionScroll, "Scroll",
             XJSON_FIELD(scroll_x),
             XJSON_FIELD(scroll_y),
             XJSON_FIELD(x),
             XJSON_FIELD(y))

XJSON_RECORD(ComputerActionType, "Type",
             XJSON_FIELD(text))

XJSON_TAGGED(ComputerAction, "ComputerAction", "type",
             xjson::fields("click", "Click"),
             xjson::fields("double_click", "DoubleClick"),
             xjson::fields("drag", "Drag"),
             xjson::fields("keypress", "KeyPress"),
             xjson::fields("move", "Move"),
             xjson::unit("screenshot", "Screenshot"),
             xjson::fields("scroll", "Scroll"),
             xjson::fields("type", "Type"),
             xjson::unit("wait", "Wait"))

XJSON_RECORD(SafetyCheck, "SafetyCheck",
             XJSON_FIELD(code).skip_if_none(),
             XJSON_FIELD(id),
             XJSON_FIELD(message).skip_if_none())

XJSON_RECORD(ComputerCall, "ComputerCall",
             XJSON_FIELD(id),
             XJSON_FIELD(action),
             XJSON_FIELD(call_id),
             XJSON_FIELD(pending_safety_checks),
             XJSON_FIELD(status))

}  // namespace ai::provider::open_ai::language_model::responses_api
