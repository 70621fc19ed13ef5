/*
 * Reads CSV in one pass, field by field, keeping the current field, the current record and a line
 * counter for error messages. Each turn of the outer loop starts at a field and ends at a comma, a
 * line break or the end of the text. The first error ends the parse, and no partial list is
 * returned.
 */
#include "db/prompt/xcsv.h"

#include <fmt/format.h>

namespace quorvel_ai_chat::db::prompt::xcsv {

xstd::Result<std::vector<Record>> parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Record> records;
  Record record;
  std::string field;
  std::size_t line = 1;
  // Tells a last record without a line break from a text that ended just after one; an empty field
  // alone could not show this.
  bool started = false;  // a record has begun and not ended
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto end_record = [&] {
    record.push_back(std::move(field));
    field.clear();
    records.push_back(std::move(record));
    record.clear();
    started = false;
  };
  while (i < n) {
    // At the start of a field.
    started = true;
    if (text[i] == '"') {
      std::size_t opened_on = line;
      ++i;
      for (;;) {
        if (i >= n) return xstd::error(fmt::format("unterminated quoted field opened on line {}", opened_on));
        char c = text[i++];
        if (c == '"') {
          // Two quotes in a row stand for one: "a""b" gives a"b. A single quote closes the field.
          if (i < n && text[i] == '"') {
            field += '"';
            ++i;
            continue;
          }
          break;
        }
        if (c == '\n') ++line;
        field += c;
      }
      // After a closing quote only a separator or the end may follow.
      if (i >= n) break;
      if (text[i] == ',') {
        record.push_back(std::move(field));
        field.clear();
        ++i;
        // A comma at the very end opens one more, empty field: a, gives two fields.
        if (i >= n) {
          end_record();
          return records;
        }
        continue;
      }
      if (text[i] == '\n' || (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
        i += text[i] == '\r' ? 2 : 1;
        ++line;
        end_record();
        continue;
      }
      return xstd::error(fmt::format("unexpected character after a closing quote on line {}", line));
    }
    // An unquoted field runs to the next separator or line break.
    while (i < n && text[i] != ',' && text[i] != '\n' && !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
      if (text[i] == '"') return xstd::error(fmt::format("quote inside an unquoted field on line {}", line));
      field += text[i++];
    }
    if (i >= n) break;
    if (text[i] == ',') {
      record.push_back(std::move(field));
      field.clear();
      ++i;
      if (i >= n) {
        end_record();
        return records;
      }
      continue;
    }
    // A blank line ends up here too and gives a record with one empty field.
    i += text[i] == '\r' ? 2 : 1;
    ++line;
    end_record();
  }
  if (started) end_record();
  return records;
}

}  // namespace quorvel_ai_chat::db::prompt::xcsv
