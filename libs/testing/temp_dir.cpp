#include "testing/temp_dir.h"

#include <cstdlib>
#include <string>

#include "xstd/panic.h"

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) xstd::panic("cannot create a temporary folder");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace testing_support
