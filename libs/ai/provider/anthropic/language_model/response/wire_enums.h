#pragma once
// The string enumerations of the Anthropic Messages API records.

#include "xjson/codec.h"

namespace ai::provider::anthropic::language_model::response {

enum class StopReason {
  EndTurn,
  StopSequence,
  ToolUse,
  MaxTokens,
  PauseTurn,
  Refusal,
  Compaction,
  ModelContextWindowExceeded,
};
XJSON_DECLARE_ENUM(StopReason);

enum class MessageRole { Assistant, User };
XJSON_DECLARE_ENUM(MessageRole);

// "message", the only value: checks that the field holds that constant.
enum class MessageType { Message };
XJSON_DECLARE_ENUM(MessageType);

enum class UsageIterationKind { Compaction, Message };
XJSON_DECLARE_ENUM(UsageIterationKind);

enum class ContainerSkillKind { Anthropic, Custom };
XJSON_DECLARE_ENUM(ContainerSkillKind);

enum class ServerToolName {
  WebFetch,
  WebSearch,
  CodeExecution,
  BashCodeExecution,
  TextEditorCodeExecution,
  ToolSearchToolRegex,
  ToolSearchToolBm25,
};
XJSON_DECLARE_ENUM(ServerToolName);

}  // namespace ai::provider::anthropic::language_model::response
