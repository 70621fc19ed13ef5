// Fields and methods of values: what the markup reaches with a dot.
#include <fmt/format.h>

#include "xmath/eval/cast.h"
#include "xmath/eval/evaluator.h"

namespace xmath::eval {

namespace {

// Looks a field up by name and then by the kind of content. An empty result means that this
// content has no such field; callers turn it into an error, a default or false, so no error is
// raised here.
std::optional<Value> content_field(const Content& content, std::string_view name) {
  if (name == "text") {
    if (const auto* atom = content.as<Atom>()) return Value(atom->text);
    if (const auto* run = content.as<TextRun>()) return Value(run->text);
    return std::nullopt;
  }
  // This field exists on every content, so code that walks children needs no special case for a
  // single element: a lone atom gives an array of length 1 holding itself.
  if (name == "children") {
    if (const auto* seq = content.as<Sequence>()) return Value::array(Array(seq->children.begin(), seq->children.end()));
    // Any other content counts as a sequence of itself.
    return Value::array(Array {Value(content)});
  }
  // Each kind of node is tested by its own type, so a new node with a body stays without this
  // field until it gets a line here.
  if (name == "body") {
    if (const auto* n = content.as<MathStyle>()) return Value(n->body);
    if (const auto* n = content.as<Equation>()) return Value(n->body);
    if (const auto* n = content.as<TextStyle>()) return Value(n->body);
    if (const auto* n = content.as<LeftRight>()) return Value(n->body);
    if (const auto* n = content.as<Limits>()) return Value(n->body);
    if (const auto* n = content.as<ClassOverride>()) return Value(n->body);
    if (const auto* n = content.as<Cancel>()) return Value(n->body);
    if (const auto* n = content.as<UnderOver>()) return Value(n->body);
    if (const auto* n = content.as<Pad>()) return Value(n->body);
    if (const auto* n = content.as<Boxed>()) return Value(n->body);
    if (const auto* n = content.as<Hide>()) return Value(n->body);
    return std::nullopt;
  }
  return std::nullopt;
}

// Resolves an index that may count from the end. With len 3, -1 becomes 2 and -3 becomes 0, while
// -4 becomes -1 and fails, as does 3. An empty array has no valid index. The error quotes the
// index as the caller gave it, not the resolved one.
xstd::Result<std::size_t> array_index(std::int64_t index, std::size_t len) {
  // The length is cast to signed before the sum and the comparison; in unsigned arithmetic a
  // negative index would turn into a huge one.
  std::int64_t resolved = index < 0 ? index + static_cast<std::int64_t>(len) : index;
  if (resolved < 0 || resolved >= static_cast<std::int64_t>(len))
    return xstd::Error(fmt::format("array index out of bounds (index: {}, len: {})", index, len));
  return static_cast<std::size_t>(resolved);
}

// Appends the leaves of nested arrays to out in reading order, so (1, (2, (3,))) gives 1, 2, 3.
// The caller starts at depth 0; arrays met at depth 64 are appended whole, which bounds the
// recursion.
void flatten_into(const Array& items, Array& out, int depth) {
  for (const Value& item : items) {
    const auto* inner = item.get<std::shared_ptr<const Array>>();
    if (inner && depth < 64) {
      flatten_into(**inner, out, depth + 1);
    } else {
      out.push_back(item);
    }
  }
}

xstd::Error no_method(const Value& target, std::string_view name) {
  return xstd::Error(fmt::format("type {} has no method `{}`", target.type_name(), name));
}

// Runs the array methods. Each branch takes its arguments out of args and calls finish before it
// computes, so a surplus argument is reported before other work starts. The items belong to the
// array shared by target, so results are built as new arrays; target itself serves only to name
// the type in the error.
xstd::Result<Value> array_method(Evaluator& ev, const Array& items, const Value& target, std::string_view name,
                                 Args& args) {
  if (name == "len") {
    TRY(args.finish());
    return Value(static_cast<std::int64_t>(items.size()));
  }
  if (name == "at") {
    std::int64_t index = TRY(to_int(TRY(args.expect("index"))));
    // The default is taken out even when the index turns out valid; left in args, it would make
    // finish fail.
    auto fallback = args.take("default");
    TRY(args.finish());
    auto resolved = array_index(index, items.size());
    // A default replaces only an index out of bounds. An index that is missing or no integer has
    // already returned its error above.
    if (!resolved && fallback) return *fallback;
    return items[TRY(std::move(resolved))];
  }
  if (name == "first" || name == "last") {
    TRY(args.finish());
    // Calling front or back on an empty vector is undefined, so this check must come first.
    if (items.empty()) return xstd::error("array is empty");
    return name == "first" ? items.front() : items.back();
  }
  if (name == "slice") {
    std::int64_t start = TRY(to_int(TRY(args.expect("start"))));
    std::int64_t end = static_cast<std::int64_t>(items.size());
    // Without a second argument the end stays at the length, and the slice runs to the last item.
    if (auto e = args.eat()) end = TRY(to_int(*e));
    TRY(args.finish());
    std::int64_t len = static_cast<std::int64_t>(items.size());
    if (start < 0) start += len;
    if (end < 0) end += len;
    // The range is half open: with 5 items, slice(1, -1) resolves to 1 and 4 and yields items 1 to
    // 3. Equal bounds give an empty array, even at start == len.
    if (start < 0 || end > len || start > end)
      return xstd::Error(fmt::format("array index out of bounds (index: {}, len: {})", start, len));
    return Value::array(Array(items.begin() + start, items.begin() + end));
  }
  if (name == "map" || name == "filter") {
    Value func = TRY(args.expect("mapper"));
    TRY(args.finish());
    Array out;
    out.reserve(items.size());
    for (const Value& item : items) {
      // Each call gets a fresh list, because a callee empties its arguments as it takes them. The
      // item is copied in, so the shared array keeps it.
      Args call_args;
      call_args.pos.push_back(item);
      Value result = TRY(ev.call(func, std::move(call_args)));
      if (name == "map") {
        out.push_back(std::move(result));
      } else if (TRY(to_bool(result))) {
        out.push_back(item);
      }
    }
    return Value::array(std::move(out));
  }
  if (name == "flatten") {
    TRY(args.finish());
    Array out;
    flatten_into(items, out, 0);
    return Value::array(std::move(out));
  }
  if (name == "join") {
    std::optional<Value> separator = args.eat();
    TRY(args.finish());
    // Starts as none, which is also the result for an empty array. The separator goes in only from
    // the second item on, so a single item gets none.
    Value joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0 && separator) joined = TRY(join_values(joined, *separator));
      joined = TRY(join_values(joined, items[i]));
    }
    return joined;
  }
  if (name == "contains") {
    Value needle = TRY(args.expect("value"));
    TRY(args.finish());
    // Uses the same equality as "==", so an array holding 1 contains 1.0.
    for (const Value& item : items)
      if (values_equal(item, needle)) return Value(true);
    return Value(false);
  }
  if (name == "rev") {
    TRY(args.finish());
    return Value::array(Array(items.rbegin(), items.rend()));
  }
  return no_method(target, name);
}

}  // namespace

// Only modules, content and dictionaries have fields. A value holds one type at a time, so the
// order of these tests does not affect the result; each type words its own error for a missing
// name.
xstd::Result<Value> field_of(const Value& target, std::string_view name) {
  if (const auto* module = target.get<const Module*>()) {
    if (const Value* member = (*module)->find(name)) return *member;
    return xstd::Error(fmt::format("module {} does not contain `{}`", (*module)->name, name));
  }
  if (const auto* content = target.get<Content>()) {
    if (auto value = content_field(*content, name)) return std::move(*value);
    return xstd::Error(fmt::format("content does not contain field \"{}\"", name));
  }
  if (const auto* dict = target.get<std::shared_ptr<const Dict>>()) {
    if (const Value* value = (*dict)->find(name)) return *value;
    return xstd::Error(fmt::format("dictionary does not contain key \"{}\"", name));
  }
  return xstd::Error(fmt::format("cannot access fields on type {}", target.type_name()));
}

// Picks the set of methods by the type target holds. The arguments arrive by value because the
// branches consume them.
xstd::Result<Value> call_method(Evaluator& ev, const Value& target, std::string_view name, Args args) {
  if (const auto* array = target.get<std::shared_ptr<const Array>>()) return array_method(ev, **array, target, name, args);
  if (const auto* list = target.get<std::shared_ptr<const Args>>()) {
    if (name == "pos") {
      TRY(args.finish());
      return Value::array((*list)->pos);
    }
    if (name == "named") {
      TRY(args.finish());
      // Filled while still mutable, then handed out as a pointer to const like other dictionaries.
      // Entries keep the order of the named arguments.
      auto dict = std::make_shared<Dict>();
      dict->entries = (*list)->named;
      return Value(std::shared_ptr<const Dict>(std::move(dict)));
    }
    if (name == "at") {
      Value key = TRY(args.expect("key"));
      TRY(args.finish());
      // An integer key picks a positional argument, with negative ones counting from the end;
      // another key is converted to a string and matched against the names. Unlike at on arrays
      // and dictionaries, no default is taken here, so passing one fails in finish.
      if (const auto* index = key.get<std::int64_t>())
        return (*list)->pos[TRY(array_index(*index, (*list)->pos.size()))];
      std::string text = TRY(to_str(key));
      for (const auto& [k, v] : (*list)->named)
        if (k == text) return v;
      return xstd::Error(fmt::format("arguments do not contain key \"{}\"", text));
    }
    return no_method(target, name);
  }
  if (const auto* dict = target.get<std::shared_ptr<const Dict>>()) {
    if (name == "len") {
      TRY(args.finish());
      return Value(static_cast<std::int64_t>((*dict)->entries.size()));
    }
    if (name == "at") {
      std::string key = TRY(to_str(TRY(args.expect("key"))));
      auto fallback = args.take("default");
      TRY(args.finish());
      if (const Value* value = (*dict)->find(key)) return *value;
      if (fallback) return *fallback;
      return xstd::Error(fmt::format("dictionary does not contain key \"{}\"", key));
    }
    if (name == "keys" || name == "values") {
      TRY(args.finish());
      Array out;
      // Both lists follow the order of the entries, so keys and values at the same index belong
      // together.
      for (const auto& [key, value] : (*dict)->entries) out.push_back(name == "keys" ? Value(key) : value);
      return Value::array(std::move(out));
    }
    return no_method(target, name);
  }
  if (const auto* text = target.get<std::string>()) {
    if (name == "len") {
      TRY(args.finish());
      // Counts bytes, not characters: "é" in UTF-8 has length 2.
      return Value(static_cast<std::int64_t>(text->size()));
    }
    if (name == "contains") {
      std::string needle = TRY(to_str(TRY(args.expect("pattern"))));
      TRY(args.finish());
      return Value(text->find(needle) != std::string::npos);
    }
    return no_method(target, name);
  }
  if (const auto* content = target.get<Content>()) {
    if (name == "has") {
      std::string field = TRY(to_str(TRY(args.expect("field"))));
      TRY(args.finish());
      // Answers through the same lookup as at and field access, so a field reported here can also
      // be read.
      return Value(content_field(*content, field).has_value());
    }
    if (name == "at") {
      std::string field = TRY(to_str(TRY(args.expect("field"))));
      auto fallback = args.take("default");
      TRY(args.finish());
      if (auto value = content_field(*content, field)) return std::move(*value);
      if (fallback) return *fallback;
      return xstd::Error(fmt::format("content does not contain field \"{}\"", field));
    }
    return no_method(target, name);
  }
  return no_method(target, name);
}

}  // namespace xmath::eval
