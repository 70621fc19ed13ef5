/* The types and macros that the published GraphQL grammar's parser tables
 * were generated against, laid out as today's runtime reads them: its
 * tables compile unchanged into the runtime's own record layouts, and
 * graphql_language.c hands them over as a language of the oldest ABI the
 * runtime loads. Only graphql_tables.c includes this.
 *
 * Derived from tree-sitter's parser header: the tree_sitter/parser.h that
 * its generator wrote beside these tables (in the npm package
 * tree-sitter-graphql 1.0.0) and lib/src/parser.h of the runtime (in the
 * npm package tree-sitter 0.25.0), by Max Brunsfeld and the tree-sitter
 * contributors, https://github.com/tree-sitter/tree-sitter. Under the MIT
 * licence: see LICENSE beside this file. */
#ifndef TREE_SITTER_PARSER_H_
#define TREE_SITTER_PARSER_H_

#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>

#define ts_builtin_sym_error ((TSSymbol)-1)
#define ts_builtin_sym_end 0

typedef uint16_t TSSymbol;
typedef uint16_t TSStateId;

typedef struct {
  bool visible;
  bool named;
  bool supertype;
} TSSymbolMetadata;

typedef struct TSLexer TSLexer;
struct TSLexer {
  int32_t lookahead;
  TSSymbol result_symbol;
  void (*advance)(TSLexer *, bool);
  void (*mark_end)(TSLexer *);
  uint32_t (*get_column)(TSLexer *);
  bool (*is_at_included_range_start)(const TSLexer *);
  bool (*eof)(const TSLexer *);
  void (*log)(const TSLexer *, const char *, ...);
};

typedef enum {
  TSParseActionTypeShift,
  TSParseActionTypeReduce,
  TSParseActionTypeAccept,
  TSParseActionTypeRecover,
} TSParseActionType;

typedef union {
  struct {
    uint8_t type;
    TSStateId state;
    bool extra;
    bool repetition;
  } shift;
  struct {
    uint8_t type;
    uint8_t child_count;
    TSSymbol symbol;
    int16_t dynamic_precedence;
    uint16_t production_id;
  } reduce;
  uint8_t type;
} TSParseAction;

typedef struct {
  uint16_t lex_state;
  uint16_t external_lex_state;
} TSLexMode;

/* The count and reusable flag are named members in the runtime's union;
 * the tables name them directly, which the same layout allows here. */
typedef union {
  TSParseAction action;
  struct {
    uint8_t count;
    bool reusable;
  };
} TSParseActionEntry;

/* The record the tables end with, by its old field names; read only by
 * graphql_tables.c. */
typedef struct TSLanguage {
  uint32_t version;
  uint32_t symbol_count;
  uint32_t alias_count;
  uint32_t token_count;
  uint32_t external_token_count;
  const char **symbol_names;
  const TSSymbolMetadata *symbol_metadata;
  const uint16_t *parse_table;
  const TSParseActionEntry *parse_actions;
  const TSLexMode *lex_modes;
  const TSSymbol *alias_sequences;
  uint16_t max_alias_sequence_length;
  bool (*lex_fn)(TSLexer *, TSStateId);
  bool (*keyword_lex_fn)(TSLexer *, TSStateId);
  TSSymbol keyword_capture_token;
  struct {
    const bool *states;
    const TSSymbol *symbol_map;
    void *(*create)(void);
    void (*destroy)(void *);
    bool (*scan)(void *, TSLexer *, const bool *symbol_whitelist);
    unsigned (*serialize)(void *, char *);
    void (*deserialize)(void *, const char *, unsigned);
  } external_scanner;
} TSLanguage;

#define START_LEXER()  \
  bool result = false; \
  int32_t lookahead;   \
  next_state:          \
  lookahead = lexer->lookahead;

#define ADVANCE(state_value)      \
  {                               \
    lexer->advance(lexer, false); \
    state = state_value;          \
    goto next_state;              \
  }

#define SKIP(state_value)        \
  {                              \
    lexer->advance(lexer, true); \
    state = state_value;         \
    goto next_state;             \
  }

#define ACCEPT_TOKEN(symbol_value)     \
  result = true;                       \
  lexer->result_symbol = symbol_value; \
  lexer->mark_end(lexer);

#define END_STATE() return result;

#define STATE(id) id
#define ACTIONS(id) id

#define SHIFT(state_value) \
  {{.shift = {.type = TSParseActionTypeShift, .state = (state_value)}}}
#define SHIFT_REPEAT(state_value) \
  {{.shift = {.type = TSParseActionTypeShift, .state = (state_value), .repetition = true}}}
#define SHIFT_EXTRA() \
  {{.shift = {.type = TSParseActionTypeShift, .extra = true}}}
#define RECOVER() \
  {{.type = TSParseActionTypeRecover}}
#define REDUCE(symbol_val, child_count_val, ...) \
  {{.reduce = {.type = TSParseActionTypeReduce, .symbol = (symbol_val), .child_count = (child_count_val), __VA_ARGS__}}}
#define ACCEPT_INPUT() \
  {{.type = TSParseActionTypeAccept}}

#endif /* TREE_SITTER_PARSER_H_ */
