#include "app/xinit/machine_fingerprint.h"

#include <gtest/gtest.h>

namespace {

using namespace quorvel_ai_chat::app::xinit;
using namespace std::chrono_literals;

std::optional<std::string> run_sh(const std::string& script, std::chrono::milliseconds limit = 10s) {
  return fingerprint_from_command("/bin/sh", {"-c", script}, limit);
}

TEST(MachineFingerprint, TheNormalisedLineIsHashedAs64HexDigits) {
  auto fp = run_sh("printf '  UUID-AB|Serial|Board|CPU1|\\r\\n'");
  ASSERT_TRUE(fp);
  EXPECT_EQ(fp->size(), 64u);
  EXPECT_EQ(fp->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(fp, fingerprint_of_output("uuid-ab|serial|board|cpu1"));
  EXPECT_EQ(fp, run_sh("printf 'uuid-ab|serial|board|cpu1'"));
  // Bars between the values stay.
  EXPECT_NE(fp, fingerprint_of_output("uuid-abserialboardcpu1"));
  // Unicode lower-casing and white space.
  EXPECT_EQ(fingerprint_of_output("\xC3\x89T\xC3\x89\xE2\x80\x83"), fingerprint_of_output("\xC3\xA9t\xC3\xA9"));
}

TEST(MachineFingerprint, OnlyBarsGiveTheFingerprintOfTheEmptyText) {
  auto fp = run_sh("printf '|||\\n'");
  ASSERT_TRUE(fp);
  EXPECT_EQ(fp, fingerprint_of_output(" | "));
  // HMAC-SHA256 over zero bytes is not the hash of anything printed above.
  EXPECT_NE(fp, fingerprint_of_output("x"));
}

TEST(MachineFingerprint, NoUsableOutputGivesNone) {
  EXPECT_FALSE(run_sh("true"));
  EXPECT_FALSE(run_sh("printf '\\377\\376|x'"));
  EXPECT_FALSE(fingerprint_from_command("/nonexistent/shell", {}, 1s));
  // A shell that outlives the limit is stopped and gives none.
  EXPECT_FALSE(run_sh("sleep 30; echo late", 200ms));
  // A failing exit code is ignored.
  EXPECT_EQ(run_sh("echo a; exit 3"), fingerprint_of_output("a"));
}

TEST(MachineFingerprint, AChattyStandardErrorDoesNotBlockTheChild) {
  auto fp = run_sh("head -c 1048576 /dev/zero | tr '\\0' x >&2; echo done");
  EXPECT_EQ(fp, fingerprint_of_output("done"));
}

TEST(MachineFingerprint, ThisMachineGivesTheSameFingerprintTwice) {
  auto first = compute_machine_fingerprint();
  ASSERT_TRUE(first);
  EXPECT_EQ(first, compute_machine_fingerprint());
}

}  // namespace
