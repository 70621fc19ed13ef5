// The Kling AI token: a JWT signed with HMAC-SHA256, checked against a
// signature computed here independently (SHA-256 with the HMAC pads, and
// our own base64url).

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>

#include <string>

#include "ai/provider/kling_ai/auth.h"
#include "xjson/parse.h"

namespace ai::provider::kling_ai {
namespace {

// Returns the 32 raw digest bytes. The length is passed explicitly because a digest may contain
// zero bytes.
std::string sha256(std::string_view data) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

// RFC 2104 written out: H((K ^ opad) || H((K ^ ipad) || m)).
std::string reference_hmac(std::string key, std::string_view message) {
  // A key longer than the 64-byte block is replaced by its 32-byte digest. This must come before
  // the resize, which would otherwise cut the key; shorter keys are then filled with zeros.
  if (key.size() > 64) key = sha256(key);
  key.resize(64, '\0');
  std::string inner(64, '\0'), outer(64, '\0');
  for (int i = 0; i < 64; ++i) {
    inner[i] = static_cast<char>(key[i] ^ 0x36);
    outer[i] = static_cast<char>(key[i] ^ 0x5c);
  }
  return sha256(outer + sha256(inner + std::string(message)));
}

std::string reference_base64url(std::string_view bytes) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to unsigned char stop bytes from 0x80 up from being sign-extended and spilling
    // into the other bits of v.
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  // The tail is written without padding: one left byte gives two characters, two give three. For
  // "M" (0x4D) the 6-bit groups are 19 and 16, so the output is "TQ".
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (rest == 2) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::string hex(std::string_view bytes) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Reading as unsigned char keeps the index c >> 4 within 0 to 15 on platforms where char is
  // signed.
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

TEST(KlingToken, HmacMatchesRfc4231AndTheWrittenOutConstruction) {
  // RFC 4231 test case 2.
  EXPECT_EQ(hex(hmac_sha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // An empty key exercises the zero padding; the 100-byte key below exercises the hashing of keys
  // over 64 bytes.
  EXPECT_EQ(hmac_sha256("", "x"), reference_hmac("", "x"));
  std::string long_key(100, 'k');
  EXPECT_EQ(hmac_sha256(long_key, "payload"), reference_hmac(long_key, "payload"));
}

TEST(KlingToken, TokenEqualsOneBuiltIndependently) {
  constexpr std::uint64_t now = 1760000000;
  // The time is passed in so the token is reproducible. The credential splits at the first colon,
  // leaving "SK:with:colons" as the secret.
  auto token = kling_api_token_at("AK-test:SK:with:colons", now);
  ASSERT_TRUE(token) << token.error().display();

  std::string header = R"({"alg":"HS256","typ":"JWT"})";
  // exp is now + 1800 and nbf is now - 5. Field order and the lack of spaces matter, since the
  // signature covers these exact bytes.
  std::string payload = R"({"iss":"AK-test","exp":1760001800,"nbf":1759999995})";
  std::string input = reference_base64url(header) + "." + reference_base64url(payload);
  std::string expected = input + "." + reference_base64url(reference_hmac("SK:with:colons", input));
  EXPECT_EQ(*token, expected);
}

TEST(KlingToken, TokenShapeAndClaims) {
  // The quote in the access key must be escaped in the payload, or the JSON would not parse below.
  auto token = kling_api_token("access\"key:secret");
  ASSERT_TRUE(token);
  EXPECT_EQ(std::count(token->begin(), token->end(), '.'), 2);
  EXPECT_EQ(token->find_first_of("=+/"), std::string::npos);

  std::string payload_part = token->substr(token->find('.') + 1);
  payload_part = payload_part.substr(0, payload_part.find('.'));
  // Decode with the standard decoder after mapping the alphabet and padding.
  for (char& c : payload_part) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (payload_part.size() % 4) payload_part += '=';
  unsigned char decoded[512];
  int n = EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(payload_part.data()),
                          static_cast<int>(payload_part.size()));
  ASSERT_GT(n, 0);
  std::string json(reinterpret_cast<const char*>(decoded), static_cast<std::size_t>(n));
  // EVP_DecodeBlock counts padding as decoded zero bytes, so everything after the closing brace is
  // cut before parsing.
  json = json.substr(0, json.rfind('}') + 1);
  auto value = xjson::parse(json);
  ASSERT_TRUE(value) << json;
  EXPECT_EQ(value->find("iss")->as_string(), "access\"key");
  // This call reads the clock, so only the distance between the claims is fixed: 1800 + 5.
  EXPECT_EQ(value->find("exp")->as_u64() - value->find("nbf")->as_u64(), 1805u);
  EXPECT_EQ(json.find(' '), std::string::npos);
}

TEST(KlingToken, SameInputSameSignatureAndAnyChangeChangesIt) {
  auto a = kling_api_token_at("ak:sk", 100);
  auto b = kling_api_token_at("ak:sk", 100);
  auto c = kling_api_token_at("ak:sk", 101);
  auto d = kling_api_token_at("ak:sK", 100);
  EXPECT_EQ(*a, *b);
  // Signatures are compared alone because the payload of c differs anyway. For d the payload is
  // the same and only the secret changed.
  EXPECT_NE(a->substr(a->rfind('.')), c->substr(c->rfind('.')));
  EXPECT_NE(a->substr(a->rfind('.')), d->substr(d->rfind('.')));
}

TEST(KlingToken, CredentialWithoutColonIsRefusedWithoutShowingIt) {
  struct Case {
    std::string credential;
    std::string shown;
  };
  // Eleven characters show their first five. A five-character credential shows none, since its
  // prefix would be the whole value.
  for (const Case& c : { Case { "abcdefghijk", "abcde..." }, Case { "abcde", "..." }, Case { "", "..." } }) {
    auto token = kling_api_token(c.credential);
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().display(),
              "Kling AI credentials must be in `access_key:secret_key` format. Got: " + c.shown);
  }
}

TEST(KlingToken, EmptyKeysStillMakeAToken) {
  // A lone colon gives two empty keys, which are accepted; with now = 1000 the claims are 2800 and
  // 995.
  auto token = kling_api_token_at(":", 1000);
  ASSERT_TRUE(token);
  std::string input = reference_base64url(R"({"alg":"HS256","typ":"JWT"})") + "." +
                      reference_base64url(R"({"iss":"","exp":2800,"nbf":995})");
  EXPECT_EQ(*token, input + "." + reference_base64url(reference_hmac("", input)));
}

}  // namespace
}  // namespace ai::provider::kling_ai
