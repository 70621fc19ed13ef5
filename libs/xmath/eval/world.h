#pragma once
// What a compile may read: the standard library, the font book and fonts,
// the main source and any other file by its id. A world decides what exists;
// the evaluator and the layout ask it and never touch the file system.
//
//   class MyWorld : public World { ... };
//   auto output = evaluate(my_world);

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "xstd/result.h"

namespace xmath::font {
class Font;
class FontBook;
}  // namespace xmath::font

namespace xmath::eval {

class Library;

// A file by its root-relative virtual path ("/main.typ"); no packages.
struct FileId {
  std::string vpath;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// Lexically resolves `path` as the main file sees it: relative paths from
// the root folder, "." and ".." folded, never above the root.
FileId resolve_path(std::string_view path);

// "file not found (searched at /logo.png)".
xstd::Error file_not_found(const FileId& id);

struct Date {
  int year { 0 };
  int month { 0 };
  int day { 0 };
};

class World {
 public:
  virtual ~World() = default;
  virtual const Library& library() const = 0;
  virtual const font::FontBook& book() const = 0;
  virtual FileId main() const = 0;
  virtual xstd::Result<std::string_view> source(const FileId& id) const = 0;
  virtual xstd::Result<std::span<const std::uint8_t>> file(const FileId& id) const = 0;
  // Absent past the last slot.
  virtual std::shared_ptr<const font::Font> font(std::size_t index) const = 0;
  virtual std::optional<Date> today(std::optional<std::int64_t> offset) const = 0;
};

}  // namespace xmath::eval
