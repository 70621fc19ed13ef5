#pragma once
// The onboarding set: six example conversations written once into a new
// user's database, each showing one thing the program does. Media replies
// reference files on the maker's asset host by URL; nothing is downloaded.

#include <string>
#include <string_view>
#include <vector>

#include "models/message/message.h"

namespace quorvel_ai_chat::app::onboarding {

// The maker's asset host, the configuration value the media URLs are built on.
inline constexpr std::string_view kAssetHost = "assets.quorvel.ai";

struct OnboardingMessage {
  models::message::MessageRole role { models::message::MessageRole::User };
  std::string text;
};

struct OnboardingThread {
  std::vector<OnboardingMessage> messages;
};

struct OnboardingConversation {
  std::string name;
  std::vector<OnboardingThread> threads;
};

// The six conversations in order, media URLs on `asset_host` (https).
std::vector<OnboardingConversation> onboarding_conversations(std::string_view asset_host = kAssetHost);

}  // namespace quorvel_ai_chat::app::onboarding
