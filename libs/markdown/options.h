#pragma once
// Which extensions of CommonMark the parser switches on.

namespace markdown {

struct Options {
  bool tables { false };              // GitHub-flavoured pipe tables
  bool strikethrough { false };       // ~one~ and ~~two~~ tildes
  bool task_lists { false };          // [ ] and [x] at the start of a list item
  bool autolinks { false };           // bare www., http(s):// and e-mail addresses
  bool footnotes { false };           // [^label] references and [^label]: definitions
  bool smart_punctuation { false };   // curly quotes, dashes and ellipses
  bool heading_attributes { false };  // a trailing {#id .class key=value} on headings
  bool metadata_blocks { false };     // a leading --- YAML or +++ block
  bool math { false };                // $inline$ and $$display$$ math
  bool alerts { false };              // > [!NOTE] and its kin on block quotes
  bool definition_lists { false };    // a term line followed by ": definition"

  // Plain CommonMark: every extension off.
  static Options commonmark() { return {}; }
  // GitHub-flavoured markdown: tables, strikethrough, task lists, autolinks.
  static Options gfm() {
    Options o;
    o.tables = o.strikethrough = o.task_lists = o.autolinks = true;
    return o;
  }
  // The set the rich text conversion reads chat messages with. Bare links are
  // left as text: the conversion finds them itself.
  static Options rich_text() {
    Options o;
    o.tables = o.strikethrough = o.task_lists = o.footnotes = o.smart_punctuation = true;
    o.heading_attributes = o.metadata_blocks = o.math = o.alerts = o.definition_lists = true;
    return o;
  }
  // Everything on.
  static Options all() {
    Options o = rich_text();
    o.autolinks = true;
    return o;
  }
};

}  // namespace markdown
