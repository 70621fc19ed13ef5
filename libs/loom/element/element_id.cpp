/*
 * Builds, compares, hashes and prints element ids, and folds a path of them into one hash. An id
 * is a variant whose alternative index is its kind, so the switches here pick the std::get index
 * by kind(). The inline operators settle views and integers themselves and pass the rest on to
 * this code. Comparing and hashing must agree: ids that compare equal have to feed the hasher the
 * same words.
 */
#include "loom/element/element_id.h"

#include <cstring>

#include "fmt/format.h"

namespace loom::element {

// The length goes in first, so that inputs differing only in trailing zero bytes still feed
// different words. For 20 bytes the writes are 20, two full words and one zero-padded word with
// the last 4 bytes. Words take the host's byte order, so the hash depends on the platform.
void FxHasher::write_bytes(std::span<const std::uint8_t> bytes) {
  write(bytes.size());
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    write(word);
  }
  if (i < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, bytes.size() - i);
    write(word);
  }
}

void FxHasher::write_text(std::string_view text) {
  write_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Each factory names its alternative by index, which must stay equal to the position of its kind
// in Kind, since kind() is a plain cast of the index.
ElementId ElementId::view(entity::EntityId id) { return ElementId(Value(std::in_place_index<0>, id)); }
ElementId ElementId::integer(std::uint64_t value) { return ElementId(Value(std::in_place_index<1>, value)); }
ElementId ElementId::name(xstd::SharedString name) { return ElementId(Value(std::in_place_index<2>, std::move(name))); }
ElementId ElementId::uuid(const std::array<std::uint8_t, 16>& bytes) {
  return ElementId(Value(std::in_place_index<3>, bytes));
}
ElementId ElementId::focus_handle(focus::FocusId id) { return ElementId(Value(std::in_place_index<4>, id)); }
ElementId ElementId::named_integer(xstd::SharedString name, std::uint64_t value) {
  return ElementId(Value(std::in_place_index<5>, NamedInt {std::move(name), value}));
}
ElementId ElementId::path(std::shared_ptr<const std::filesystem::path> path) {
  return ElementId(Value(std::in_place_index<6>, std::move(path)));
}
ElementId ElementId::code_location(std::source_location where) {
  return ElementId(Value(std::in_place_index<7>, Location {where.file_name(), where.line(), where.column()}));
}
ElementId ElementId::named_child(const ElementId& parent, xstd::SharedString name) {
  // The parent is copied to the heap once, and copies of this id then share it. The pointer made
  // here is not null, which comparing, hashing and printing rely on.
  return ElementId(Value(std::in_place_index<8>, Child {std::make_shared<const ElementId>(parent), std::move(name)}));
}
ElementId ElementId::opaque(const std::array<std::uint8_t, 20>& bytes) {
  return ElementId(Value(std::in_place_index<9>, bytes));
}

namespace {
// Compares by component, as the hash does: "a//b" equals "a/b", while "a/" ends in an extra empty
// component and differs from "a". Two null pointers are equal; a null one differs even from an
// empty path.
bool same_path(const std::shared_ptr<const std::filesystem::path>& a,
               const std::shared_ptr<const std::filesystem::path>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return std::equal(a->begin(), a->end(), b->begin(), b->end());
}
}  // namespace

// Both ids must be of one kind: the switch looks at `a` alone, and std::get throws if `b` holds
// another alternative.
bool ElementId::same_other(const ElementId& a, const ElementId& b) {
  switch (a.kind()) {
    case ElementId::Kind::View:
      return std::get<0>(a.m_value) == std::get<0>(b.m_value);
    case ElementId::Kind::Integer:
      return std::get<1>(a.m_value) == std::get<1>(b.m_value);
    case ElementId::Kind::Name:
      return std::get<2>(a.m_value).view() == std::get<2>(b.m_value).view();
    case ElementId::Kind::Uuid:
      return std::get<3>(a.m_value) == std::get<3>(b.m_value);
    case ElementId::Kind::FocusHandle:
      return std::get<4>(a.m_value) == std::get<4>(b.m_value);
    case ElementId::Kind::NamedInteger: {
      const auto& x = std::get<5>(a.m_value);
      const auto& y = std::get<5>(b.m_value);
      return x.value == y.value && x.name.view() == y.name.view();
    }
    case ElementId::Kind::Path:
      return same_path(std::get<6>(a.m_value), std::get<6>(b.m_value));
    case ElementId::Kind::CodeLocation: {
      const auto& x = std::get<7>(a.m_value);
      const auto& y = std::get<7>(b.m_value);
      return x.line == y.line && x.column == y.column && x.file == y.file;
    }
    case ElementId::Kind::NamedChild: {
      const auto& x = std::get<8>(a.m_value);
      const auto& y = std::get<8>(b.m_value);
      // Cheapest test first: the names, then the parents' addresses, and only then a full
      // comparison, which recurses up a chain of named children.
      return x.name.view() == y.name.view() && (x.parent == y.parent || *x.parent == *y.parent);
    }
    case ElementId::Kind::OpaqueId:
      return std::get<9>(a.m_value) == std::get<9>(b.m_value);
  }
  return false;
}

// hash_into has already written the kind's index, so equal payloads of different kinds still feed
// different words.
void ElementId::hash_other_into(FxHasher& h) const {
  switch (kind()) {
    case Kind::View:
      h.write(std::get<0>(m_value).as_u64());
      break;
    case Kind::Integer:
      h.write(std::get<1>(m_value));
      break;
    case Kind::Name:
      h.write_text(std::get<2>(m_value).view());
      break;
    case Kind::Uuid:
      h.write_bytes(std::get<3>(m_value));
      break;
    case Kind::FocusHandle: {
      auto id = std::get<4>(m_value);
      // Widened before the shift, so that the version lands in the upper half: version 1 with
      // index 3 gives 4294967299.
      h.write((std::uint64_t(id.version) << 32) | id.index);
      break;
    }
    case Kind::NamedInteger:
      h.write_text(std::get<5>(m_value).name.view());
      h.write(std::get<5>(m_value).value);
      break;
    // A null path and an empty one both add no words here, so they hash alike though they compare
    // unequal.
    case Kind::Path:
      if (const auto& p = std::get<6>(m_value)) {
        for (const auto& part : *p) h.write_text(part.native());
      }
      break;
    case Kind::CodeLocation: {
      const auto& l = std::get<7>(m_value);
      h.write_text(l.file);
      h.write(l.line);
      h.write(l.column);
      break;
    }
    case Kind::NamedChild:
      // Goes through hash_into, not this method, so that the parent's own kind is written too.
      std::get<8>(m_value).parent->hash_into(h);
      h.write_text(std::get<8>(m_value).name.view());
      break;
    case Kind::OpaqueId:
      h.write_bytes(std::get<9>(m_value));
      break;
  }
}

std::string ElementId::debug() const {
  switch (kind()) {
    case Kind::View:
      return "View(" + std::get<0>(m_value).debug() + ")";
    case Kind::Integer:
      return "Integer(" + std::to_string(std::get<1>(m_value)) + ")";
    case Kind::Name:
      return fmt::format("Name(\"{}\")", std::get<2>(m_value).view());
    case Kind::Uuid: {
      const auto& b = std::get<3>(m_value);
      std::string out = "Uuid(";
      for (std::size_t i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 split the 32 hex digits into groups of 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += fmt::format("{:02x}", b[i]);
      }
      return out + ")";
    }
    case Kind::FocusHandle:
      return "FocusHandle(" + std::get<4>(m_value).debug() + ")";
    case Kind::NamedInteger:
      return fmt::format("NamedInteger(\"{}\", {})", std::get<5>(m_value).name.view(), std::get<5>(m_value).value);
    case Kind::Path:
      return fmt::format("Path({:?})", std::get<6>(m_value) ? std::get<6>(m_value)->string() : std::string());
    case Kind::CodeLocation: {
      const auto& l = std::get<7>(m_value);
      return fmt::format("CodeLocation({}:{}:{})", l.file, l.line, l.column);
    }
    case Kind::NamedChild:
      return fmt::format("NamedChild({}, \"{}\")", std::get<8>(m_value).parent->debug(),
                         std::get<8>(m_value).name.view());
    case Kind::OpaqueId: {
      std::string out = "OpaqueId([";
      const auto& b = std::get<9>(m_value);
      for (std::size_t i = 0; i < b.size(); ++i) out += (i ? ", " : "") + std::to_string(b[i]);
      return out + "])";
    }
  }
  return "?";
}

// m_path is declared before m_hash and so is set first; the hash reads the ids from there, as
// `ids` has been moved from by then.
GlobalElementId::GlobalElementId(std::vector<ElementId> ids)
    : m_path(std::make_shared<const Path>(Path {std::move(ids), 0, nullptr})), m_hash(hash_of(m_path->ids)) {}

// An empty path gives kRootHash; [a, b] gives child_hash(child_hash(kRootHash, a), b), the value
// the interner reaches one id at a time.
std::uint64_t GlobalElementId::hash_of(std::span<const ElementId> ids) {
  std::uint64_t hash = kRootHash;
  for (const auto& id : ids) hash = child_hash(hash, id);
  return hash;
}

std::uint64_t GlobalElementId::child_hash(std::uint64_t parent_hash, const ElementId& child) {
  FxHasher h;
  h.write(parent_hash);
  child.hash_into(h);
  return h.finish();
}

bool GlobalElementId::same_ids(const GlobalElementId& a, const GlobalElementId& b) { return a.m_path->ids == b.m_path->ids; }

void GlobalElementId::hash_into(FxHasher& h) const { h.write(m_hash); }

std::string GlobalElementId::debug() const {
  std::string out = "UniqueElementId([";
  const auto& ids = m_path->ids;
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ", " : "") + ids[i].debug();
  return out + "])";
}

}  // namespace loom::element
