#pragma once
// The machine fingerprint: a stable, keyed hash of four hardware
// identifiers, so crash reports of one machine can be grouped without
// sending the identifiers themselves. A shell prints the DMI product UUID,
// product serial, board serial and a processor id joined by "|"; the line
// is trimmed of white space and of outer bars, lower-cased and hashed with
// HMAC-SHA256 under a fixed 48-byte key; the result is 64 lower-case hex
// digits. No output, output that is not UTF-8, or a shell that does not
// end within the time limit gives no fingerprint. Nothing is logged.
//
// NOTE: the DMI serials and UUID are readable by root only, so a user's
// run sees empty fields and hashes what is left (possibly the empty text).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel_ai_chat::app::xinit {

inline constexpr std::chrono::seconds kFingerprintTimeLimit {5};

// The script the shell runs.
std::string_view fingerprint_script();

// The fingerprint of one output of the script; none for empty or non-UTF-8 output.
std::optional<std::string> fingerprint_of_output(std::string_view output);

// Runs `program` with `args` (stdin empty, stdout and stderr drained
// together), waits at most `limit`, and fingerprints its standard output.
std::optional<std::string> fingerprint_from_command(const std::string& program, const std::vector<std::string>& args,
                                                    std::chrono::milliseconds limit);

// The script under "/bin/sh -c", within kFingerprintTimeLimit.
std::optional<std::string> compute_machine_fingerprint();

}  // namespace quorvel_ai_chat::app::xinit
