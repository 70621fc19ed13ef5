#pragma once
// How a refinement's set fields overwrite a style's: a plain field takes
// the value, an optional field the optional. Unset fields leave it alone.

#include <optional>

namespace loom::style {

template <class T>
void take_value(T& into, const std::optional<T>& from) {
  if (from) into = *from;
}

template <class T>
void take_opt(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

}  // namespace loom::style
