/*
 * Maps the shell, local shell and apply-patch items to and from JSON by listing the fields of each
 * record and the "type" tags of each variant. The records are the leaves: a tag picks one for
 * PatchOperation, ShellEnvironment or ShellOutcome, and that value then sits inside a call or its
 * output. The tag lists follow the order of the alternatives in the header's variants, so the two
 * must change together. An optional marked skip_if_none loses its key when it is none, while
 * LocalShellCall's status has no such mark and is written as null.
 */
#include "ai/provider/open_ai/language_model/responses_api/shell_items.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

// "CreateFile" is the name by which PatchOperation's list refers to this alternative, while
// "create_file" is the tag in the JSON, as in {"type":"create_file","path":"a.txt","diff":"..."}.
// Keys come from the member names, so renaming a member changes the JSON unless rename() keeps the
// old key, as it does for LocalShellAction's action_type.
XJSON_RECORD(PatchOperationCreateFile, "CreateFile",
             XJSON_FIELD(path),
             XJSON_FIELD(diff))

XJSON_RECORD(PatchOperationDeleteFile, "DeleteFile",
             XJSON_FIELD(path))

XJSON_RECORD(PatchOperationUpdateFile, "UpdateFile",
             XJSON_FIELD(path),
             XJSON_FIELD(diff))

XJSON_TAGGED(PatchOperation, "PatchOperation", "type",
             xjson::fields("create_file", "CreateFile"),
             xjson::fields("delete_file", "DeleteFile"),
             xjson::fields("update_file", "UpdateFile"))

XJSON_RECORD(ApplyPatchCall, "ApplyPatchCall",
             XJSON_FIELD(id).skip_if_none(),
             XJSON_FIELD(call_id),
             XJSON_FIELD(operation),
             XJSON_FIELD(status))

XJSON_RECORD(ShellAction, "ShellAction",
             XJSON_FIELD(commands),
             XJSON_FIELD(max_output_length).skip_if_none(),
             XJSON_FIELD(timeout_ms).skip_if_none())

XJSON_RECORD(ShellEnvironmentContainerReference, "ContainerReference",
             XJSON_FIELD(container_id))

XJSON_TAGGED(ShellEnvironment, "ShellEnvironment", "type",
             xjson::unit("local", "Local"),
             xjson::fields("container_reference", "ContainerReference"))

XJSON_RECORD(ShellCall, "ShellCall",
             XJSON_FIELD(id),
             XJSON_FIELD(action),
             XJSON_FIELD(call_id),
             XJSON_FIELD(status),
             XJSON_FIELD(environment).skip_if_none())

XJSON_RECORD(ShellOutcomeExit, "Exit",
             XJSON_FIELD(exit_code))

XJSON_TAGGED(ShellOutcome, "ShellOutcome", "type",
             xjson::unit("timeout", "Timeout"),
             xjson::fields("exit", "Exit"))

XJSON_RECORD(ShellCallOutputContent, "ShellCallOutputContent",
             XJSON_FIELD(outcome),
             XJSON_FIELD(stderr),
             XJSON_FIELD(stdout))

XJSON_RECORD(ShellCallOutput, "ShellCallOutput",
             XJSON_FIELD(id),
             XJSON_FIELD(call_id),
             XJSON_FIELD(status),
             XJSON_FIELD(max_output_length).skip_if_none(),
             XJSON_FIELD(output))

XJSON_RECORD(LocalShellAction, "LocalShellAction",
             XJSON_FIELD(command),
             XJSON_FIELD(env).skip_if_none(),
             XJSON_FIELD(action_type).rename("type"),
             XJSON_FIELD(timeout_ms).skip_if_none(),
             XJSON_FIELD(user).skip_if_none(),
             XJSON_FIELD(working_directory).skip_if_none())

XJSON_RECORD(LocalShellCall, "LocalShellCall",
             XJSON_FIELD(id),
             XJSON_FIELD(action),
             XJSON_FIELD(call_id),
             XJSON_FIELD(status))

}  // namespace ai::provider::open_ai::language_model::responses_api
