#include "xmath/prelude.h"

namespace xmath {

namespace {
// NOTE: 1,950 bytes, 31 definitions; the tests hold it to both.
constexpr std::string_view kPrelude = R"~(
#let mxsqrt(..args) = {
  let a = args.pos()
  if a.len() == 1 { math.sqrt(a.at(0)) } else if a.len() == 2 {
    let degree = a.at(0).children.filter(c => not (c.has("text") and c.text in ("[", "]")))
    math.root(degree.join(), a.at(1))
  }
}
#let mxdisplay(..args) = math.display(args.pos().join())
#let mxinline(..args) = math.inline(args.pos().join())
#let mxscript(..args) = math.script(args.pos().join())
#let mxsscript(..args) = math.sscript(args.pos().join())
#let mxbold(..args) = math.bold(math.upright(args.pos().join()))
#let mxupright(..args) = math.upright(args.pos().join())
#let mxitalic(..args) = math.italic(args.pos().join())
#let mxsans(..args) = math.sans(args.pos().join())
#let mxfrak(..args) = math.frak(args.pos().join())
#let mxmono(..args) = math.mono(args.pos().join())
#let mxcal(..args) = math.cal(args.pos().join())
#let mxboldsymbol(body) = math.bold(body)
#let mxnot(body) = math.cancel(body, angle: 20deg)
#let mxoverbrace(body) = math.limits(math.overbrace(body))
#let mxunderbrace(body) = math.limits(math.underbrace(body))
#let mxoverbracket(body) = math.limits(math.overbracket(body))
#let mxunderbracket(body) = math.limits(math.underbracket(body))
#let mxcolor(color, ..args) = args.pos().join()
#let mxlabel(body) = none
#let mxarray(spec, ..args) = {
  let rows = args.pos()
  if rows.len() > 0 {
    let cells = rows.flatten().map(cell => $#cell$)
    pad(y: 0.2em, grid(columns: rows.at(0).len(), gutter: 0.5em, align: left, ..cells))
  }
}
#let textmath(body) = body
#let zws = sym.zws
#let pmatrix(..args) = math.mat(delim: "(", ..args)
#let bmatrix(..args) = math.mat(delim: "[", ..args)
#let Bmatrix(..args) = math.mat(delim: "{", ..args)
#let vmatrix(..args) = math.mat(delim: "|", ..args)
#let Vmatrix(..args) = math.mat(delim: "||", ..args)
#let matrix(..args) = math.mat(delim: none, ..args)
#let smallmatrix(..args) = math.mat(delim: none, ..args)
#let aligned(..args) = {
  args.pos().join()
}
)~";
}  // namespace

std::string_view math_prelude() { return kPrelude; }

}  // namespace xmath
