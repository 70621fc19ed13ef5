#pragma once
// One visitor from several lambdas, for std::visit.
//
//   std::visit(xstd::Overloaded {[](int) {...}, [](const std::string&) {...}}, value);

namespace xstd {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace xstd
