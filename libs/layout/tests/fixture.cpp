/*
 * Reads layout test cases from indented text, runs them and reports where the computed boxes
 * differ from the written ones. Parsing goes from lines to nodes to single properties; the small
 * parsers return a Result, TRY passes the first error up, and parse_fixtures puts the file and
 * line in front of it. Running a case builds a LayoutTree from its nodes, with measure_content
 * standing for the content of measured leaves. Differences come back as a list of mismatches,
 * while an error means that the tree could not be built or laid out.
 */
#include "fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include <fmt/format.h>

namespace layout_fixture {
namespace {

using namespace layout;

// Separators inside parentheses don't split: "repeat(2,1fr),10" at ',' gives "repeat(2,1fr)" and
// "10". The result has at least one part, which is empty for an empty string, so callers may read
// parts[0] without a check.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == sep && depth == 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// The whole string must be a number, so "12px" is refused. "nan" and the "inf" that strtof accepts
// get through, which lets a fixture exercise the style checks.
xstd::Result<float> number(const std::string& s) {
  if (s == "nan") return std::nanf("");
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  // For an empty string strtof stops at the start, which is also the end, so the second test alone
  // would accept it as 0.
  if (s.empty() || end != s.c_str() + s.size()) return xstd::error(fmt::format("not a number: {}", s));
  return v;
}

xstd::Result<Dimension> dimension(const std::string& s) {
  if (s == "auto") return Dimension::auto_();
  // Percentages are stored as fractions: "50%" becomes 0.5.
  if (!s.empty() && s.back() == '%') return Dimension::percent(TRY(number(s.substr(0, s.size() - 1))) / 100.0f);
  return Dimension::length(TRY(number(s)));
}

// Unlike `dimension`, this has no auto: the word reaches `number` and is refused.
xstd::Result<LengthPercentage> length(const std::string& s) {
  if (!s.empty() && s.back() == '%') {
    return LengthPercentage::percent(TRY(number(s.substr(0, s.size() - 1))) / 100.0f);
  }
  return LengthPercentage::length(TRY(number(s)));
}

// CSS edge shorthand order: top, right, bottom, left.
template <class T, class F>
xstd::Result<Rect<T>> edges(const std::string& s, F&& parse) {
  std::vector<std::string> parts = split(s, ',');
  std::vector<T> v;
  for (const std::string& p : parts) v.push_back(TRY(parse(p)));
  // Rect takes left, right, top, bottom, so the parts are reordered: "1,2,3,4" gives left 4, right
  // 2, top 1, bottom 3. With two parts the first is vertical and the second horizontal; with
  // three, the middle one serves both left and right.
  switch (v.size()) {
    case 1:
      return Rect<T> { v[0], v[0], v[0], v[0] };
    case 2:
      return Rect<T> { v[1], v[1], v[0], v[0] };
    case 3:
      return Rect<T> { v[1], v[1], v[0], v[2] };
    case 4:
      return Rect<T> { v[3], v[1], v[0], v[2] };
    default:
      return xstd::error(fmt::format("bad edges: {}", s));
  }
}

// Serves both align-items and align-self.
xstd::Result<AlignItems> align_items(const std::string& s) {
  static const std::map<std::string, AlignItems> m {
    { "start", AlignItems::Start },     { "end", AlignItems::End },       { "flex-start", AlignItems::FlexStart },
    { "flex-end", AlignItems::FlexEnd }, { "center", AlignItems::Center }, { "baseline", AlignItems::Baseline },
    { "stretch", AlignItems::Stretch },
  };
  auto f = m.find(s);
  if (f == m.end()) return xstd::error(fmt::format("bad alignment: {}", s));
  return f->second;
}

// Serves both align-content and justify-content.
xstd::Result<AlignContent> align_content(const std::string& s) {
  static const std::map<std::string, AlignContent> m {
    { "start", AlignContent::Start },
    { "end", AlignContent::End },
    { "flex-start", AlignContent::FlexStart },
    { "flex-end", AlignContent::FlexEnd },
    { "center", AlignContent::Center },
    { "stretch", AlignContent::Stretch },
    { "space-between", AlignContent::SpaceBetween },
    { "space-evenly", AlignContent::SpaceEvenly },
    { "space-around", AlignContent::SpaceAround },
  };
  auto f = m.find(s);
  if (f == m.end()) return xstd::error(fmt::format("bad content alignment: {}", s));
  return f->second;
}

xstd::Result<Overflow> overflow(const std::string& s) {
  if (s == "visible") return Overflow::Visible;
  if (s == "clip") return Overflow::Clip;
  if (s == "hidden") return Overflow::Hidden;
  if (s == "scroll") return Overflow::Scroll;
  return xstd::error(fmt::format("bad overflow: {}", s));
}

// A fraction is no lower bound: "1fr" ends up in `length` and is refused.
xstd::Result<MinTrackSizing> min_track(const std::string& s) {
  if (s == "auto") return MinTrackSizing::auto_();
  if (s == "min-content") return MinTrackSizing::min_content();
  if (s == "max-content") return MinTrackSizing::max_content();
  return MinTrackSizing::length(TRY(length(s)));
}

xstd::Result<MaxTrackSizing> max_track(const std::string& s) {
  if (s == "auto") return MaxTrackSizing::auto_();
  if (s == "min-content") return MaxTrackSizing::min_content();
  if (s == "max-content") return MaxTrackSizing::max_content();
  // The size test sends a bare "fr", which has no number, on to `length`, where it fails.
  if (s.size() > 2 && s.substr(s.size() - 2) == "fr") return MaxTrackSizing::fr(TRY(number(s.substr(0, s.size() - 2))));
  return MaxTrackSizing::length(TRY(length(s)));
}

xstd::Result<TrackSizing> track(const std::string& s) {
  // Cuts the 7 characters of "minmax(" and the closing parenthesis: "minmax(10,1fr)" has 14
  // characters, and the 6 from index 7 are "10,1fr".
  if (s.rfind("minmax(", 0) == 0 && s.back() == ')') {
    std::vector<std::string> args = split(s.substr(7, s.size() - 8), ',');
    if (args.size() != 2) return xstd::error(fmt::format("bad minmax: {}", s));
    return TrackSizing { TRY(min_track(args[0])), TRY(max_track(args[1])) };
  }
  // A lone fraction gets an auto minimum, as in CSS. It needs its own case because min_track can't
  // read "fr".
  if (s.size() > 2 && s.substr(s.size() - 2) == "fr") return TrackSizing { MinTrackSizing::auto_(), TRY(max_track(s)) };
  // Any other single value is both bounds: "100" gives a track fixed at 100 from below and above.
  MaxTrackSizing max = TRY(max_track(s));
  MinTrackSizing min = TRY(min_track(s));
  return TrackSizing { min, max };
}

// A track list: tracks and repeat(N,track), comma separated; or the three
// forms the window produces: repeat(N,zero|min|max).
xstd::Result<TrackList> tracks(const std::string& s) {
  TrackList out;
  // The split leaves commas inside repeat(...) and minmax(...) alone, so each part is one whole
  // entry.
  for (const std::string& part : split(s, ',')) {
    if (part.rfind("repeat(", 0) == 0 && part.back() == ')') {
      std::vector<std::string> args = split(part.substr(7, part.size() - 8), ',');
      if (args.size() != 2) return xstd::error(fmt::format("bad repeat: {}", part));
      auto count = static_cast<uint16_t>(std::atoi(args[0].c_str()));
      // These short names go through repeat_tracks, so the fixtures test the lists that it builds
      // and not a copy of them.
      if (args[1] == "zero" || args[1] == "min" || args[1] == "max") {
        GridTrackMinSize m = args[1] == "zero" ? GridTrackMinSize::Zero
                             : args[1] == "min" ? GridTrackMinSize::MinContent
                                                : GridTrackMinSize::MaxContent;
        TrackList r = repeat_tracks(count, m);
        out.insert(out.end(), r.begin(), r.end());
      } else {
        out.push_back({ count, TRY(track(args[1])) });
      }
    } else {
      out.push_back({ 1, TRY(track(part)) });
    }
  }
  return out;
}

xstd::Result<GridPlacement> placement(const std::string& s) {
  if (s == "auto") return GridPlacement::auto_();
  // The count follows the word directly, as in "span2", because node_line splits properties at
  // whitespace. "span0" is kept as 0, which the style check turns into 1.
  if (s.rfind("span", 0) == 0) return GridPlacement::span_of(static_cast<uint16_t>(std::atoi(s.c_str() + 4)));
  return GridPlacement::at_line(static_cast<int16_t>(TRY(number(s))));
}

xstd::Result<GridLine> grid_line(const std::string& s) {
  std::vector<std::string> parts = split(s, '/');
  GridLine g;
  g.start = TRY(placement(parts[0]));
  if (parts.size() > 1) g.end = TRY(placement(parts[1]));
  return g;
}

// Applies one key and value to the node. Properties take effect in the order written, so
// "padding=4 padding-left=8" leaves 8 on the left and 4 elsewhere, while the reverse order gives 4
// on all sides. An unknown key is an error, so that a misspelt property can't go unnoticed.
xstd::Result<void> property(FixtureNode& n, const std::string& key, const std::string& value) {
  Style& s = n.style;
  if (key == "display") {
    if (value == "block") s.display = Display::Block;
    else if (value == "flex") s.display = Display::Flex;
    else if (value == "grid") s.display = Display::Grid;
    else if (value == "none") s.display = Display::None;
    else return xstd::error(fmt::format("bad display: {}", value));
  } else if (key == "position") {
    s.position = value == "absolute" ? Position::Absolute : Position::Relative;
  } else if (key == "overflow") {
    s.overflow.x = s.overflow.y = TRY(overflow(value));
  } else if (key == "overflow-x") {
    s.overflow.x = TRY(overflow(value));
  } else if (key == "overflow-y") {
    s.overflow.y = TRY(overflow(value));
  } else if (key == "scrollbar") {
    s.scrollbar_width = TRY(number(value));
  } else if (key == "inset") {
    s.inset = TRY((edges<Dimension>(value, dimension)));
  } else if (key == "left") {
    s.inset.left = TRY(dimension(value));
  } else if (key == "right") {
    s.inset.right = TRY(dimension(value));
  } else if (key == "top") {
    s.inset.top = TRY(dimension(value));
  } else if (key == "bottom") {
    s.inset.bottom = TRY(dimension(value));
  } else if (key == "width") {
    s.size.width = TRY(dimension(value));
  } else if (key == "height") {
    s.size.height = TRY(dimension(value));
  } else if (key == "min-width") {
    s.min_size.width = TRY(dimension(value));
  } else if (key == "min-height") {
    s.min_size.height = TRY(dimension(value));
  } else if (key == "max-width") {
    s.max_size.width = TRY(dimension(value));
  } else if (key == "max-height") {
    s.max_size.height = TRY(dimension(value));
  } else if (key == "aspect-ratio") {
    s.aspect_ratio = TRY(number(value));
  } else if (key == "margin") {
    s.margin = TRY((edges<Dimension>(value, dimension)));
  } else if (key == "margin-left") {
    s.margin.left = TRY(dimension(value));
  } else if (key == "margin-right") {
    s.margin.right = TRY(dimension(value));
  } else if (key == "margin-top") {
    s.margin.top = TRY(dimension(value));
  } else if (key == "margin-bottom") {
    s.margin.bottom = TRY(dimension(value));
  } else if (key == "padding") {
    s.padding = TRY((edges<LengthPercentage>(value, length)));
  } else if (key == "padding-left") {
    s.padding.left = TRY(length(value));
  } else if (key == "padding-right") {
    s.padding.right = TRY(length(value));
  } else if (key == "padding-top") {
    s.padding.top = TRY(length(value));
  } else if (key == "padding-bottom") {
    s.padding.bottom = TRY(length(value));
  } else if (key == "border") {
    s.border = TRY((edges<LengthPercentage>(value, length)));
  } else if (key == "align-items") {
    s.align_items = TRY(align_items(value));
  } else if (key == "align-self") {
    s.align_self = TRY(align_items(value));
  } else if (key == "align-content") {
    s.align_content = TRY(align_content(value));
  } else if (key == "justify-content") {
    s.justify_content = TRY(align_content(value));
  } else if (key == "gap") {
    std::vector<std::string> parts = split(value, ',');
    // Row gap first, as in CSS: "8,4" puts 8 between rows and 4 between columns. A single value
    // serves both.
    s.gap.height = TRY(length(parts[0]));
    s.gap.width = parts.size() > 1 ? TRY(length(parts[1])) : s.gap.height;
  } else if (key == "row-gap") {
    s.gap.height = TRY(length(value));
  } else if (key == "column-gap") {
    s.gap.width = TRY(length(value));
  } else if (key == "flex-direction") {
    if (value == "row") s.flex_direction = FlexDirection::Row;
    else if (value == "column") s.flex_direction = FlexDirection::Column;
    else if (value == "row-reverse") s.flex_direction = FlexDirection::RowReverse;
    else if (value == "column-reverse") s.flex_direction = FlexDirection::ColumnReverse;
    else return xstd::error(fmt::format("bad direction: {}", value));
  } else if (key == "flex-wrap") {
    if (value == "nowrap") s.flex_wrap = FlexWrap::NoWrap;
    else if (value == "wrap") s.flex_wrap = FlexWrap::Wrap;
    else if (value == "wrap-reverse") s.flex_wrap = FlexWrap::WrapReverse;
    else return xstd::error(fmt::format("bad wrap: {}", value));
  } else if (key == "flex-basis") {
    s.flex_basis = TRY(dimension(value));
  } else if (key == "flex-grow") {
    s.flex_grow = TRY(number(value));
  } else if (key == "flex-shrink") {
    s.flex_shrink = TRY(number(value));
  } else if (key == "flex") {
    std::vector<std::string> parts = split(value, ',');
    // All three parts are required; the shorter CSS forms of `flex` are not accepted.
    if (parts.size() != 3) return xstd::error("flex takes grow,shrink,basis");
    s.flex_grow = TRY(number(parts[0]));
    s.flex_shrink = TRY(number(parts[1]));
    s.flex_basis = TRY(dimension(parts[2]));
  } else if (key == "grid-template-columns") {
    s.grid_template_columns = TRY(tracks(value));
  } else if (key == "grid-template-rows") {
    s.grid_template_rows = TRY(tracks(value));
  } else if (key == "grid-row") {
    s.grid_row = TRY(grid_line(value));
  } else if (key == "grid-column") {
    s.grid_column = TRY(grid_line(value));
  } else if (key == "measure") {
    auto x = value.find('x');
    if (x == std::string::npos) return xstd::error("measure takes WxH");
    // "40x20" is content 40 wide and 20 high; the word count is unused for this kind.
    n.measure = Measure { Measure::Kind::Fixed, TRY(number(value.substr(0, x))), TRY(number(value.substr(x + 1))), 0 };
  } else if (key == "text") {
    std::vector<std::string> parts = split(value, ',');
    if (parts.size() != 3) return xstd::error("text takes words,width,line");
    n.measure = Measure { Measure::Kind::Text, TRY(number(parts[1])), TRY(number(parts[2])), std::atoi(parts[0].c_str()) };
  } else {
    return xstd::error(fmt::format("unknown property: {}", key));
  }
  return xstd::ok();
}

xstd::Result<AvailableSpace> space_value(const std::string& s) {
  if (s == "min") return AvailableSpace::min_content();
  if (s == "max") return AvailableSpace::max_content();
  return AvailableSpace::definite(TRY(number(s)));
}

// Reads "name key=value ... => x y width height content W H". The arrow and what follows are
// optional, and so is the content part. A node without an arrow is laid out but not compared.
xstd::Result<FixtureNode> node_line(const std::string& body, int line) {
  FixtureNode n;
  n.line = line;
  std::string props = body;
  auto arrow = body.find("=>");
  // The expectation is cut off first, so that its bare numbers are not taken for properties below.
  if (arrow != std::string::npos) {
    props = body.substr(0, arrow);
    std::istringstream in(body.substr(arrow + 2));
    std::array<float, 4> box {};
    // This order, x y width height, must match the order in which run_fixture lists the actual
    // box.
    for (float& v : box) {
      std::string tok;
      if (!(in >> tok)) return xstd::error("=> takes x y width height");
      v = TRY(number(tok));
    }
    n.expected = box;
    std::string tok;
    if (in >> tok) {
      if (tok != "content") return xstd::error(fmt::format("expected `content W H` after the box, got {}", tok));
      std::array<float, 2> content {};
      for (float& v : content) {
        if (!(in >> tok)) return xstd::error("content takes width height");
        v = TRY(number(tok));
      }
      n.expected_content = content;
      if (in >> tok) return xstd::error(fmt::format("unexpected {} after the content size", tok));
    }
  }
  std::istringstream in(props);
  if (!(in >> n.name)) return xstd::error("a node line needs a name");
  std::string tok;
  while (in >> tok) {
    // Splits at the first '='. Tokens end at whitespace, so a value can't contain spaces: write
    // "minmax(10,1fr)" without any.
    auto eq = tok.find('=');
    if (eq == std::string::npos) return xstd::error(fmt::format("expected property=value, got {}", tok));
    TRY(property(n, tok.substr(0, eq), tok.substr(eq + 1)));
  }
  return n;
}

}  // namespace

// GoogleTest finds this overload by argument type and prints the case as file, line and title
// instead of raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file << ":" << c.line << " " << c.title; }

// Works line by line: a "===" title opens a case, and the lines up to the next title belong to it.
// Two spaces of indentation are one level of the tree. The first bad line ends the parsing, and no
// cases are returned.
xstd::Result<std::vector<FixtureCase>> parse_fixtures(const std::string& text, const std::string& file) {
  std::vector<FixtureCase> cases;
  std::istringstream in(text);
  std::string raw;
  int line_no = 0;
  // The open nodes of the current case, by depth.
  std::vector<FixtureNode*> open;
  bool have_root = false;
  while (std::getline(in, raw)) {
    ++line_no;
    // '#' starts a comment wherever it stands, so titles and values can't contain it. Without one,
    // find returns npos and substr keeps the whole line.
    std::string line = raw.substr(0, raw.find('#'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (line.empty()) continue;
    auto where = [&](const std::string& what) { return fmt::format("{}:{}: {}", file, line_no, what); };
    if (line.rfind("===", 0) == 0) {
      FixtureCase c;
      c.file = file;
      c.line = line_no;
      c.title = line.substr(line.find_first_not_of("= "));
      cases.push_back(std::move(c));
      // The open pointers lead into the previous case, which the push_back above may have moved,
      // so they must go. With the list empty, an indented line before the new root is refused as
      // too deep.
      open.clear();
      have_root = false;
      continue;
    }
    if (cases.empty()) return xstd::error(where("content before the first === title"));
    FixtureCase& c = cases.back();
    // "space 100 max" is a definite width of 100 and a max-content height. A missing value reads
    // as an empty string, which is refused too.
    if (line.rfind("space ", 0) == 0) {
      std::istringstream s(line.substr(6));
      std::string w, h;
      s >> w >> h;
      auto ww = space_value(w);
      auto hh = space_value(h);
      if (!ww || !hh) return xstd::error(where("bad space"));
      c.space = { *ww, *hh };
      continue;
    }
    // Like `space`, this holds for the whole case wherever it stands, since it is only read when
    // the case is run.
    if (line == "rounding off") {
      c.rounding = false;
      continue;
    }
    // Always finds a character: trailing spaces are stripped and empty lines skipped above.
    size_t indent = line.find_first_not_of(' ');
    if (indent % 2 != 0) return xstd::error(where("indentation must be a multiple of two spaces"));
    size_t depth = indent / 2;
    auto parsed = node_line(line.substr(indent), line_no);
    if (!parsed) return xstd::error(where(parsed.error().display()));
    if (depth == 0) {
      if (have_root) return xstd::error(where("a case has one root"));
      c.root = std::move(*parsed);
      have_root = true;
      open = { &c.root };
      continue;
    }
    // `open` holds the path to the previous node, so a line can be at most one level deeper than
    // the one before it.
    if (depth > open.size()) return xstd::error(where("indented too far"));
    // Cuts the path back to the parent. After root, a and b at depths 0, 1 and 2, a line at depth
    // 1 leaves only root, and the new node becomes a sibling of a.
    open.resize(depth);
    FixtureNode* parent = open.back();
    // Adding a child may move its siblings in memory. No pointer to them is left, because the
    // resize dropped them, and the ancestors still in `open` are not part of this list.
    parent->children.push_back(std::move(*parsed));
    open.push_back(&parent->children.back());
  }
  return cases;
}

// Gives the content size of a measured leaf. A dimension that layout already knows is returned as
// it is; only the unknown ones come from the measure.
Size<float> measure_content(const Measure& m, const MeasureInput& in) {
  if (m.kind == Measure::Kind::Fixed) {
    return { in.known_dimensions.width.value_or(m.width), in.known_dimensions.height.value_or(m.height) };
  }
  // Words of equal width wrapped into lines: as many per line as fit, at
  // least one.
  const int n = m.words;
  // Stays at all words on one line when the width is neither known, definite nor min-content,
  // which is the max-content size.
  int per_line = n;
  std::optional<float> width = in.known_dimensions.width;
  if (width) {
    // The small addition keeps rounding errors from losing a word: a quotient of 2.99999 still
    // counts as 3.
    per_line = static_cast<int>(std::floor(*width / m.width + 0.0001f));
  } else if (in.available_space.width.is_definite()) {
    per_line = static_cast<int>(std::floor(in.available_space.width.value() / m.width + 0.0001f));
  } else if (in.available_space.width.is_min_content()) {
    per_line = 1;
  }
  // At least 1, so that a width narrower than a word still places one and the division below is
  // never by 0. The inner max keeps the upper bound from falling below the lower one when there
  // are no words, which std::clamp requires.
  per_line = std::clamp(per_line, 1, std::max(n, 1));
  // Division rounded up: 5 words at 2 per line are (5 + 1) / 2 = 3 lines.
  int lines = n == 0 ? 0 : (n + per_line - 1) / per_line;
  float w = width.value_or(static_cast<float>(std::min(per_line, n)) * m.width);
  float h = in.known_dimensions.height.value_or(static_cast<float>(lines) * m.height);
  return { w, h };
}

// An empty list means that the case passed.
xstd::Result<std::vector<Mismatch>> run_fixture(const FixtureCase& c) {
  LayoutTree tree;
  tree.set_rounding(c.rounding);
  // Holds pointers into `c`, which outlives the layout call that reads them.
  std::map<uint32_t, const Measure*> measures;
  std::vector<std::pair<const FixtureNode*, NodeId>> nodes;
  // A std::function because the lambda calls itself by name.
  std::function<xstd::Result<NodeId>(const FixtureNode&)> build = [&](const FixtureNode& n) -> xstd::Result<NodeId> {
    std::vector<NodeId> kids;
    // Children come first, since their ids are needed to create the parent. `nodes`, and with it
    // the list of mismatches, therefore has children before parents.
    for (const FixtureNode& k : n.children) kids.push_back(TRY(build(k)));
    NodeId id;
    // A node with a measure becomes a leaf, and its entry in `measures` is what the callback below
    // looks up.
    if (n.measure) {
      id = TRY(tree.new_measured_leaf(n.style));
      measures[id.index] = &*n.measure;
    } else {
      id = TRY(tree.new_with_children(n.style, kids));
    }
    nodes.push_back({ &n, id });
    return id;
  };
  NodeId root = TRY(build(c.root));
  TRY(tree.compute_layout(root, c.space, [&](NodeId id, const MeasureInput& in) {
    return measure_content(*measures.at(id.index), in);
  }));
  std::vector<Mismatch> out;
  // Expects vectors of equal length. Differences up to 0.01 are accepted, to allow for float
  // arithmetic.
  auto differs = [](const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::fabs(a[i] - b[i]) > 0.01f) return true;
    }
    return false;
  };
  for (auto [n, id] : nodes) {
    const Layout& l = tree.layout(id);
    if (n->expected) {
      std::vector<float> expected(n->expected->begin(), n->expected->end());
      std::vector<float> actual { l.location.x, l.location.y, l.size.width, l.size.height };
      if (differs(expected, actual)) out.push_back({ n->name, n->line, "box", expected, actual });
    }
    // Compared apart from the box, so one node can give two mismatches.
    if (n->expected_content) {
      std::vector<float> expected(n->expected_content->begin(), n->expected_content->end());
      std::vector<float> actual { l.content_size.width, l.content_size.height };
      if (differs(expected, actual)) out.push_back({ n->name, n->line, "content size", expected, actual });
    }
  }
  return out;
}

}  // namespace layout_fixture
