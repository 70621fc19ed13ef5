/*
 * Pins the exact bytes of the multipart/form-data encoder: a boundary line and headers before each
 * part, a blank line before its data, and a closing boundary line at the end. The body and content
 * type helpers are then checked to carry the same boundary.
 */
#include "http-client/multipart.h"

#include <gtest/gtest.h>

#include <vector>

namespace http_client {
namespace {

TEST(Multipart, FilePartLayout) {
  std::vector<FormPart> parts{{"image", "D", "a.png", "image/png"}};
  EXPECT_EQ(multipart_form_bytes("b", parts),
            "--b\r\n"
            "Content-Disposition: form-data; name=\"image\"; filename=\"a.png\"\r\n"
            "Content-Type: image/png\r\n"
            "\r\n"
            "D\r\n"
            "--b--\r\n");
}

TEST(Multipart, PlainPartsInOrderWrittenUnchanged) {
  // The second value starts with a NUL byte, so it needs the explicit length of 2; built from the
  // bare literal it would be empty.
  std::vector<FormPart> parts{{"prompt", "a \"cat\"", std::nullopt, std::nullopt},
                              {"na\"me", std::string("\0\x01", 2), std::nullopt, std::nullopt}};
  EXPECT_EQ(multipart_form_bytes("XyZ", parts),
            std::string("--XyZ\r\n"
                        "Content-Disposition: form-data; name=\"prompt\"\r\n"
                        "\r\n"
                        "a \"cat\"\r\n"
                        "--XyZ\r\n"
                        "Content-Disposition: form-data; name=\"na\"me\"\r\n"
                        "\r\n") +
                std::string("\0\x01", 2) + "\r\n--XyZ--\r\n");
}

TEST(Multipart, NoPartsIsTheClosingLine) { EXPECT_EQ(multipart_form_bytes("b", {}), "--b--\r\n"); }

TEST(Multipart, BodyAndContentType) {
  std::vector<FormPart> parts{{"a", "1", std::nullopt, std::nullopt}};
  AsyncBody body = multipart_form_body("bnd", parts);
  ASSERT_TRUE(body.is_bytes());
  // Compared with the encoder's own output, whose layout the tests above fix byte by byte.
  EXPECT_EQ(*body.bytes()->bytes, multipart_form_bytes("bnd", parts));
  EXPECT_EQ(multipart_content_type("bnd"), "multipart/form-data; boundary=bnd");
}

}  // namespace
}  // namespace http_client
