#include "xmath/eval/library.h"

#include <algorithm>

#include "xmath/eval/content.h"
#include "xstd/panic.h"

namespace xmath::eval {

namespace {
void sort_entries(Module& module) {
  std::sort(module.entries.begin(), module.entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < module.entries.size(); ++i)
    if (module.entries[i - 1].first == module.entries[i].first) xstd::panic("library names should be unique");
}
}  // namespace

Value native(std::string_view name, NativeFn fn) {
  auto func = std::make_shared<Func>();
  func->name = name;
  func->native = fn;
  return Value(std::shared_ptr<const Func>(std::move(func)));
}

Library::Library() {
  m_math.name = "math";
  m_sym.name = "sym";
  m_global.name = "global";
  add_math_definitions(m_math.entries);
  m_sym.entries.emplace_back("zws", Value(Content::atom("\u200b", MathClass::Ordinary)));
  add_global_definitions(m_global.entries);
  m_global.entries.emplace_back("math", Value(static_cast<const Module*>(&m_math)));
  m_global.entries.emplace_back("sym", Value(static_cast<const Module*>(&m_sym)));
  sort_entries(m_math);
  sort_entries(m_sym);
  sort_entries(m_global);
  auto func_of = [&](std::string_view name) -> const Func* {
    const Value* value = m_global.find(name);
    const auto* func = value ? value->get<std::shared_ptr<const Func>>() : nullptr;
    if (!func) xstd::panic("library should define text and page");
    return func->get();
  };
  m_text = func_of("text");
  m_page = func_of("page");
}

std::shared_ptr<const Library> Library::standard() { return std::shared_ptr<const Library>(new Library()); }

}  // namespace xmath::eval
