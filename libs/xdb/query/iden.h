#pragma once
// Identifiers of the statement builder. A table's identifier enumeration is
// any enum E with a `std::string_view iden_text(E)` found next to it; a
// DynIden is the builder's shared, type-erased form of one value (one
// counted allocation holding the value).
//
//   enum class PromptIden : std::uint8_t { Table, Id };
//   std::string_view iden_text(PromptIden iden);
//   xdb::query::DynIden table = xdb::query::into_dyn_iden(PromptIden::Table);
//   table.text();  // "prompts"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace xdb::query {

template <class E>
concept IdenEnum = std::is_enum_v<E> && requires(E e) {
  { iden_text(e) } -> std::convertible_to<std::string_view>;
};

class DynIden {
 public:
  template <IdenEnum E>
  DynIden(E value)  // NOLINT: implicit, so statements take enum values directly
      : m_iden(std::make_shared<const Of<E>>(value)) {}

  std::string_view text() const { return m_iden->text(); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual std::string_view text() const = 0;
  };
  template <class E>
  struct Of final : Base {
    explicit Of(E v) : value(v) {}
    std::string_view text() const override { return iden_text(value); }
    E value;
  };

  std::shared_ptr<const Base> m_iden;
};

template <IdenEnum E>
DynIden into_dyn_iden(E value) {
  return DynIden(value);
}

// The identifier as SQLite quotes it: in double quotes, any double quote
// inside doubled (the program's identifiers hold none).
std::string quote_iden(std::string_view text);

// A column, optionally qualified by its table ("messages"."content").
struct ColumnRef {
  ColumnRef(DynIden column) : column(std::move(column)) {}  // NOLINT: implicit
  template <IdenEnum E>
  ColumnRef(E column) : column(column) {}  // NOLINT: implicit
  ColumnRef(DynIden table, DynIden column) : table(std::move(table)), column(std::move(column)) {}

  std::optional<DynIden> table;
  DynIden column;
};

std::string render_column(const ColumnRef& column);

}  // namespace xdb::query
