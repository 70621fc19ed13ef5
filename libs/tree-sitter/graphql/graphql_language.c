/* tree_sitter_graphql: the GraphQL grammar as a language of ABI 13, the
 * oldest today's runtime loads and the last without primary states or
 * reserved words, which the grammar's tables lack. Every state is a large
 * one (the tables have no small table), every symbol is its own public
 * symbol, and nothing is aliased. */
#include <pthread.h>

#include "graphql_tables.h"
#include "parser.h"

static TSLanguage graphql_language;
static pthread_once_t graphql_once = PTHREAD_ONCE_INIT;
static const uint16_t graphql_no_aliases[] = {0};

static void build_graphql_language(void) {
  const GraphqlTables *tables = graphql_tables();
  TSSymbol *public_symbols = calloc(tables->symbol_count, sizeof(TSSymbol));
  if (!public_symbols) abort();
  for (uint32_t i = 0; i < tables->symbol_count; ++i) public_symbols[i] = (TSSymbol)i;
  TSLanguage *l = &graphql_language;
  l->abi_version = 13;
  l->symbol_count = tables->symbol_count;
  l->alias_count = 0;
  l->token_count = tables->token_count;
  l->external_token_count = 0;
  l->state_count = tables->state_count;
  l->large_state_count = tables->state_count;
  l->production_id_count = 1;
  l->field_count = 0;
  l->max_alias_sequence_length = 0;
  l->parse_table = tables->parse_table;
  l->parse_actions = (const TSParseActionEntry *)tables->parse_actions;
  l->symbol_names = tables->symbol_names;
  l->symbol_metadata = (const TSSymbolMetadata *)tables->symbol_metadata;
  l->public_symbol_map = public_symbols;
  l->alias_map = graphql_no_aliases;
  l->lex_modes = (const TSLexerMode *)tables->lex_modes;
  l->lex_fn = (bool (*)(TSLexer *, TSStateId))tables->lex_fn;
  l->keyword_lex_fn = (bool (*)(TSLexer *, TSStateId))tables->keyword_lex_fn;
  l->keyword_capture_token = tables->keyword_capture_token;
}

const TSLanguage *tree_sitter_graphql(void) {
  pthread_once(&graphql_once, build_graphql_language);
  return &graphql_language;
}
