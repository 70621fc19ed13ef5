/* The published GraphQL grammar's generated tables, compiled against the
 * header in legacy/ (found first for its <tree_sitter/parser.h>). */
#include "graphql_tables.h"

#define tree_sitter_graphql graphql_legacy_language
#include "parser.c"
#undef tree_sitter_graphql

const GraphqlTables *graphql_tables(void) {
  static GraphqlTables tables;
  const TSLanguage *legacy = graphql_legacy_language();
  /* The grammar has no external scanner and no aliases: the runtime's
   * record needs neither. */
  tables.symbol_count = legacy->symbol_count;
  tables.token_count = legacy->token_count;
  tables.state_count = STATE_COUNT;
  tables.symbol_names = (const char *const *)legacy->symbol_names;
  tables.symbol_metadata = legacy->symbol_metadata;
  tables.parse_table = legacy->parse_table;
  tables.parse_actions = legacy->parse_actions;
  tables.lex_modes = legacy->lex_modes;
  tables.lex_fn = (bool (*)(void *, uint16_t))legacy->lex_fn;
  tables.keyword_lex_fn = (bool (*)(void *, uint16_t))legacy->keyword_lex_fn;
  tables.keyword_capture_token = legacy->keyword_capture_token;
  return &tables;
}
