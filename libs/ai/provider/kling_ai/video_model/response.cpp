/*
 * Maps Kling AI's task answers from JSON to the response types and renders a task status as debug
 * text. Two fields are marked as defaulted: a task result without videos reads as an empty list,
 * and an error body without a message still parses.
 */
#include "ai/provider/kling_ai/video_model/response.h"

#include "xjson/record.h"

namespace ai::provider::kling_ai::video_model {

// The finished state is spelled "succeed" in the JSON, not "succeeded"; these spellings must match
// the service's exactly.
XJSON_ENUM(TaskStatus, { "submitted", "Submitted" }, { "processing", "Processing" }, { "succeed", "Succeed" },
           { "failed", "Failed" })

XJSON_RECORD(TaskInfo, "TaskInfo", XJSON_FIELD(external_task_id))
XJSON_RECORD(CreateTaskData, "CreateTaskData", XJSON_FIELD(task_id), XJSON_FIELD(task_status), XJSON_FIELD(task_info),
             XJSON_FIELD(created_at), XJSON_FIELD(updated_at))
XJSON_RECORD(CreateTaskResponse, "CreateTaskResponse", XJSON_FIELD(code), XJSON_FIELD(message), XJSON_FIELD(request_id),
             XJSON_FIELD(data))
XJSON_RECORD(TaskVideo, "TaskVideo", XJSON_FIELD(id), XJSON_FIELD(url), XJSON_FIELD(duration))
XJSON_RECORD(TaskResult, "TaskResult", XJSON_FIELD(videos).defaulted())
XJSON_RECORD(QueryTaskData, "QueryTaskData", XJSON_FIELD(task_id), XJSON_FIELD(task_status), XJSON_FIELD(task_status_msg),
             XJSON_FIELD(task_result))
XJSON_RECORD(QueryTaskResponse, "QueryTaskResponse", XJSON_FIELD(code), XJSON_FIELD(message), XJSON_FIELD(data))
XJSON_RECORD(ResponseError, "ResponseError", XJSON_FIELD(message).defaulted())

std::string task_status_debug(const std::optional<TaskStatus>& status) { return xjson::to_debug(status); }

}  // namespace ai::provider::kling_ai::video_model
