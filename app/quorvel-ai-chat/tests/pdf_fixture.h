/*
 * Assembles the file as a string, noting where each object starts so that the table and trailer at
 * the end can point back to it.
 */
#pragma once
// Test helper: a real, minimal PDF made in memory.

#include <cstdio>
#include <string>
#include <vector>

namespace test_fixtures {

// A one-page PDF showing `text`, with a correct cross-reference table.
inline std::string one_page_pdf(const std::string& text) {
  // `text` goes unescaped into a PDF string literal, so it must hold no backslash or unbalanced
  // parenthesis.
  const std::string stream = "BT /F1 12 Tf 72 720 Td (" + text + ") Tj ET";
  const std::vector<std::string> objects = {
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
    "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended: the first starts at 9, right after the `%PDF-1.4` line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (auto off : offsets) {
    char line[32];
    // Cross-reference entries must be exactly 20 bytes, hence the padding and the space before the
    // newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace test_fixtures
