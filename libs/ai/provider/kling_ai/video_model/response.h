#pragma once
// What Kling AI answers about its video tasks: the create-task answer (the
// new task's id and status), the task query answer (status, failure text
// and the finished videos), and its error body. Unknown members are
// skipped; a repeated member or an unknown task status spelling makes the
// answer unreadable.
//
//   auto answer = TRY(xjson::from_str<CreateTaskResponse>(body));
//   if (answer.data && answer.data->task_id) ...

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::kling_ai::video_model {

enum class TaskStatus : std::uint8_t { Submitted, Processing, Succeed, Failed };
XJSON_DECLARE_ENUM(TaskStatus);
using KlingTaskStatus = TaskStatus;

struct TaskInfo {
  std::optional<std::string> external_task_id;
  bool operator==(const TaskInfo&) const = default;
};
XJSON_DECLARE_RECORD(TaskInfo);

struct CreateTaskData {
  std::optional<std::string> task_id;
  std::optional<TaskStatus> task_status;
  std::optional<TaskInfo> task_info;
  std::optional<std::int64_t> created_at;
  std::optional<std::int64_t> updated_at;
  bool operator==(const CreateTaskData&) const = default;
};
XJSON_DECLARE_RECORD(CreateTaskData);

struct CreateTaskResponse {
  std::int64_t code { 0 };
  std::string message;
  std::optional<std::string> request_id;
  std::optional<CreateTaskData> data;
  bool operator==(const CreateTaskResponse&) const = default;
};
XJSON_DECLARE_RECORD(CreateTaskResponse);

// One finished video of a task.
struct TaskVideo {
  std::optional<std::string> id;
  std::string url;
  std::optional<std::string> duration;
  bool operator==(const TaskVideo&) const = default;
};
XJSON_DECLARE_RECORD(TaskVideo);

struct TaskResult {
  std::vector<TaskVideo> videos;
  bool operator==(const TaskResult&) const = default;
};
XJSON_DECLARE_RECORD(TaskResult);

struct QueryTaskData {
  std::optional<std::string> task_id;
  std::optional<TaskStatus> task_status;
  std::optional<std::string> task_status_msg;
  std::optional<TaskResult> task_result;
  bool operator==(const QueryTaskData&) const = default;
};
XJSON_DECLARE_RECORD(QueryTaskData);

// The answer to GET <path>/<task id>.
struct QueryTaskResponse {
  std::int64_t code { 0 };
  std::string message;
  std::optional<QueryTaskData> data;
  bool operator==(const QueryTaskResponse&) const = default;
};
XJSON_DECLARE_RECORD(QueryTaskResponse);

// The error body of a failed answer; a missing message reads as empty.
struct ResponseError {
  std::string message;
  bool operator==(const ResponseError&) const = default;
};
XJSON_DECLARE_RECORD(ResponseError);

// "Some(Submitted)", ..., or "None".
std::string task_status_debug(const std::optional<TaskStatus>& status);

}  // namespace ai::provider::kling_ai::video_model
