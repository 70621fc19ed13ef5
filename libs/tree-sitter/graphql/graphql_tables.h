/* The GraphQL grammar's tables, as graphql_tables.c compiles them: every
 * array is in the runtime's record layout (symbol metadata, parse action
 * entries, lex modes); the lexers take the runtime's lexer. */
#ifndef QUORVEL_GRAPHQL_TABLES_H_
#define QUORVEL_GRAPHQL_TABLES_H_

#include <stdbool.h>
#include <stdint.h>

typedef struct {
  uint32_t symbol_count;
  uint32_t token_count;
  uint32_t state_count;
  const char *const *symbol_names;
  const void *symbol_metadata;
  const uint16_t *parse_table;
  const void *parse_actions;
  const void *lex_modes;
  bool (*lex_fn)(void *, uint16_t);
  bool (*keyword_lex_fn)(void *, uint16_t);
  uint16_t keyword_capture_token;
} GraphqlTables;

const GraphqlTables *graphql_tables(void);

#endif /* QUORVEL_GRAPHQL_TABLES_H_ */
