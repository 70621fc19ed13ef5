// serve_local_models: the loopback Ollama and LM Studio servers of the
// trials, run by hand so that a person can try the real program against
// them. Prints both addresses and the settings lines that name them; with
// a home folder, writes those lines into its settings file (which must not
// exist yet: a user's own settings are never overwritten). Serves until
// interrupted (Ctrl-C) or terminated.
//
//   build/debug/libs/testing/serve_local_models /tmp/trial-home
//   HOME=/tmp/trial-home build/release/app/quorvel-ai-chat/quorvel-ai-chat

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/local_model_server.h"

namespace {

using testing_support::LocalModelServer;
using testing_support::LocalServerKind;

std::string settings_of(const LocalModelServer& ollama, const LocalModelServer& lm_studio) {
  return "{\"ollama_api_url\":\"" + ollama.base_url() + "\",\"lm_studio_api_url\":\"" + lm_studio.base_url() + "\"}";
}

// The settings file of a fresh home; false when one is there already or it
// cannot be written.
bool write_settings(const std::filesystem::path& home, const std::string& settings) {
  const std::filesystem::path dir = home / ".config" / "quorvel-ai-chat";
  const std::filesystem::path file = dir / "app_config.json";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || std::filesystem::exists(file)) return false;
  std::ofstream out(file);
  out << settings;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [HOME]\n", argv[0]);
    return 2;
  }
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  // Blocked before the servers' threads start, so only the wait below takes them.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  LocalModelServer ollama {LocalServerKind::Ollama, {"llama3.2:3b", "qwen2.5-coder:7b"}};
  LocalModelServer lm_studio {LocalServerKind::LMStudio, {"qwen3-8b"}};
  const std::string settings = settings_of(ollama, lm_studio);
  std::printf("Ollama:    %s\nLM Studio: %s\nsettings:  %s\n", ollama.base_url().c_str(), lm_studio.base_url().c_str(),
              settings.c_str());
  if (argc == 2) {
    if (!write_settings(argv[1], settings)) {
      std::fprintf(stderr, "not written: %s/.config/quorvel-ai-chat/app_config.json exists or cannot be made\n", argv[1]);
      return 1;
    }
    std::printf("written:   %s/.config/quorvel-ai-chat/app_config.json\n", argv[1]);
  }
  std::printf("Ask for \"code\", a \"table\" or a \"formula\" to get one in the reply. Ctrl-C ends.\n");
  std::fflush(stdout);
  int stop = 0;
  sigwait(&stops, &stop);
  return 0;
}
