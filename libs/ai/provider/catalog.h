#pragma once
// The machinery every built-in model catalogue shares. A catalogue is an
// enumeration whose values index a constant table of rows; the row gives the
// provider's model id, the display name and the values of the model entry.
//
//   auto model = TRY(catalog_from_str<open_ai::OpenAIModel>("gpt-5.4"));
//   catalog_id(model);                              // "gpt-5.4"
//   auto list = catalog_list<open_ai::OpenAIModel>();  // every entry, in order
//
// Ids compare byte for byte: no trimming, no case folding, no prefixes.

#include <algorithm>
#include <concepts>
#include <type_traits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "ai/provider/model_entry.h"
#include "xstd/panic.h"
#include "xstd/result.h"

namespace ai::provider {

// Modality sets of catalogue rows; expanded in the order Text, Image, Audio, Video.
namespace modality_bits {
inline constexpr std::uint8_t Text = 1;
inline constexpr std::uint8_t Image = 2;
inline constexpr std::uint8_t Audio = 4;
inline constexpr std::uint8_t Video = 8;
}  // namespace modality_bits

std::vector<Modality> modalities_from_bits(std::uint8_t bits);

struct LanguageModelRow {
  std::string_view variant;
  std::string_view id;
  std::string_view name;
  std::uint64_t max_token_count;
  bool is_reasoning_supported;
  bool is_web_search_supported;
  std::uint8_t input;
  std::uint8_t output;
};

enum class MediaKind : std::uint8_t { Image, Video };

struct MediaModelRow {
  std::string_view variant;
  std::string_view id;
  std::string_view name;
  std::string_view description;  // empty: the entry has none
  std::uint8_t input;
  std::uint8_t output;
};

// Specialised once per catalogue enumeration:
//   using Row = LanguageModelRow or MediaModelRow;
//   static constexpr std::size_t size;
//   static constexpr MediaKind media_kind;   (media catalogues only)
//   static std::span<const Row> rows();
template <class E>
struct CatalogTraits {};

template <class E>
concept CatalogEnum = std::is_enum_v<E> && requires {
  { CatalogTraits<E>::size } -> std::convertible_to<std::size_t>;
  CatalogTraits<E>::rows();
};

// The text of a failed id parse.
inline constexpr std::string_view kVariantNotFound =
    "Unable to find a variant of the given enum matching the string given. Matching can be extended with the "
    "Serialize attribute and is case sensitive.";

ModelEntry language_entry_from_row(const LanguageModelRow& row);
ModelEntry media_entry_from_row(const MediaModelRow& row, MediaKind kind);

template <CatalogEnum E>
constexpr std::size_t catalog_size() {
  return CatalogTraits<E>::size;
}

template <CatalogEnum E>
const typename CatalogTraits<E>::Row& catalog_row(E variant) {
  auto rows = CatalogTraits<E>::rows();
  auto index = static_cast<std::size_t>(variant);
  if (index >= rows.size()) xstd::panic("catalogue variant out of range");
  return rows[index];
}

// The model id the provider's API expects.
template <CatalogEnum E>
std::string_view catalog_id(E variant) {
  return catalog_row(variant).id;
}

template <CatalogEnum E>
std::string_view catalog_display_name(E variant) {
  return catalog_row(variant).name;
}

// The diagnostic form of a variant: its name.
template <CatalogEnum E>
std::string_view catalog_variant_name(E variant) {
  return catalog_row(variant).variant;
}

template <CatalogEnum E>
xstd::Result<E> catalog_from_str(std::string_view id) {
  auto rows = CatalogTraits<E>::rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id == id) return static_cast<E>(i);
  }
  return xstd::error(std::string(kVariantNotFound));
}

template <CatalogEnum E>
ModelEntry catalog_entry(E variant) {
  const auto& row = catalog_row(variant);
  if constexpr (std::is_same_v<typename CatalogTraits<E>::Row, LanguageModelRow>) {
    return language_entry_from_row(row);
  } else {
    return media_entry_from_row(row, CatalogTraits<E>::media_kind);
  }
}

// Walks a catalogue's variants from either end; len() is the exact number left.
template <CatalogEnum E>
class CatalogIter {
 public:
  CatalogIter() = default;

  std::optional<E> next() {
    if (m_front == m_back) return std::nullopt;
    return static_cast<E>(m_front++);
  }
  std::optional<E> next_back() {
    if (m_front == m_back) return std::nullopt;
    return static_cast<E>(--m_back);
  }
  std::size_t len() const { return m_back - m_front; }

  // Range-for over what is left from the front.
  struct Sentinel {};
  class Cursor {
   public:
    explicit Cursor(CatalogIter* iter) : m_iter(iter), m_current(iter->next()) {}
    E operator*() const { return *m_current; }
    Cursor& operator++() {
      m_current = m_iter->next();
      return *this;
    }
    bool operator==(Sentinel) const { return !m_current.has_value(); }

   private:
    CatalogIter* m_iter;
    std::optional<E> m_current;
  };
  Cursor begin() { return Cursor(this); }
  Sentinel end() { return {}; }

 private:
  std::size_t m_front { 0 };
  std::size_t m_back { CatalogTraits<E>::size };
};

template <CatalogEnum E>
CatalogIter<E> catalog_variants() {
  return CatalogIter<E>();
}

// Every entry of the catalogue in declaration order, in storage reserved
// from the iterator's exact length.
template <CatalogEnum E>
std::vector<ModelEntry> catalog_list() {
  auto iter = catalog_variants<E>();
  std::vector<ModelEntry> list;
  list.reserve(std::max<std::size_t>(4, iter.len()));
  while (auto variant = iter.next()) list.push_back(catalog_entry(*variant));
  return list;
}

}  // namespace ai::provider

// Formatting a catalogue variant writes its model id.
template <ai::provider::CatalogEnum E>
struct fmt::formatter<E> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(E variant, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(ai::provider::catalog_id(variant), ctx);
  }
};
