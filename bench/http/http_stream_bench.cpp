// Streams 200 MB from a loopback server through DefaultHttpClient and
// through the curl command-line tool, in the same run, and closes with the
// ratio of their throughputs. Run a Release build:
//
//   scripts/build release && build/release/bench/http/http_stream_bench

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "common/brief_run.h"
#include "default-http-client/default_http_client.h"
#include "http-client/request.h"
#include "scheduler/block_on.h"
#include "testing/raw_http_server.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that curl runs
// with this process's environment.
extern char** environ;

namespace {

// 209,715,200 bytes, a whole number of 1 MB blocks.
constexpr std::size_t kTotal = 200u * 1024 * 1024;

// Writes a 200 MB body from one 1 MB buffer and closes.
testing_support::RawHttpServer& server() {
  // Static, so the server starts at the first call and both benchmarks then use the same one.
  static testing_support::RawHttpServer instance([](testing_support::RawConnection& c) {
    static const std::string block(1024 * 1024, 'q');
    if (!c.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 std::to_string(kTotal) + "\r\nConnection: close\r\n\r\n"))
      return;
    // Takes exactly 200 writes, so the body agrees with the Content-Length sent above. A failed
    // write ends the handler early.
    for (std::size_t sent = 0; sent < kTotal; sent += block.size())
      if (!c.write(block)) return;
    c.close();
  });
  return instance;
}

// Set by RateReporter and read in main. Zero means that the benchmark gave no rate, for example
// because a filter left it out.
double g_client_rate = 0;
double g_cli_rate = 0;

void BM_DefaultHttpClient(benchmark::State& state) {
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment{};
  auto client = default_http_client::DefaultHttpClient::create(options);
  const std::string url = server().url("/200mb");
  for (auto _ : state) {
    // The coroutine uses its captures through the lambda object. That temporary lives until the
    // end of the full expression, thus until block_on has returned; starting the task here and
    // waiting for it in a later statement would leave the captures dangling.
    std::size_t received = scheduler::block_on([&]() -> scheduler::Task<std::size_t> {
      auto request = http_client::RequestBuilder().uri(url).body(http_client::AsyncBody());
      auto sent = co_await client->send(std::move(request).value());
      if (!sent) co_return 0;
      std::size_t bytes = 0;
      for (;;) {
        auto chunk = co_await sent->body.next_chunk();
        // Stops on an error as well as at the end of the body. The byte count tells them apart:
        // anything but kTotal is reported below as a short body.
        if (!chunk || !chunk.value()) break;
        bytes += chunk.value()->size();
      }
      co_return bytes;
    }());
    if (received != kTotal) state.SkipWithError("short body");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

void BM_CurlCommandLine(benchmark::State& state) {
  const std::string url = server().url("/200mb");
  for (auto _ : state) {
    const char* argv[] = {"curl", "-s", "--noproxy", "*", "-o", "/dev/null", url.c_str(), nullptr};
    pid_t pid = 0;
    // The function returns the error number itself, so zero means that the process was started.
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
      state.SkipWithError("cannot run curl");
      break;
    }
    int status = 0;
    // Waiting collects the child process and makes the measured time cover curl's start, transfer
    // and exit.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}

// Wall time is needed because much of the work happens outside the benchmark's own thread, and for
// curl in another process.
BENCHMARK(BM_DefaultHttpClient)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(5))->UseRealTime();
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(5))->UseRealTime();

// Keeps the console output and notes each transfer's throughput.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The division fits only benchmarks registered in milliseconds. A run of 100 ms becomes 0.1
      // s and a rate of 2,097,152,000 bytes per second.
      double seconds = run.GetAdjustedRealTime() / 1e3;  // milliseconds per iteration
      double rate = seconds > 0 ? kTotal / seconds : 0;
      // Compares only the beginning, since the library appends suffixes for the iterations and
      // real time to the name.
      if (run.benchmark_name().starts_with("BM_DefaultHttpClient")) g_client_rate = rate;
      if (run.benchmark_name().starts_with("BM_CurlCommandLine")) g_cli_rate = rate;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Without both rates there is no ratio to print, and a zero curl rate would be a divisor.
  if (g_client_rate > 0 && g_cli_rate > 0)
    std::printf("\n200 MB over loopback: DefaultHttpClient %.0f MB/s, curl command line %.0f MB/s, ratio %.2f\n",
                g_client_rate / 1e6, g_cli_rate / 1e6, g_client_rate / g_cli_rate);
  return 0;
}
