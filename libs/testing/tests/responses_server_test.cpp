/*
 * Pins the server-sent event text that responses_event builds, with the type spliced in ahead of
 * the given fields.
 */
#include <gtest/gtest.h>

#include "testing/responses_server.h"

namespace testing_support {
namespace {

TEST(ResponsesEvent, PutsTheTypeFirst) {
  EXPECT_EQ(responses_event("response.queued"), "event: response.queued\ndata: {\"type\":\"response.queued\"}\n\n");
  // Space before the brace is dropped, what follows it is kept, and no comma is added without
  // fields.
  EXPECT_EQ(responses_event("response.queued", " { } "), "event: response.queued\ndata: {\"type\":\"response.queued\" } \n\n");
  EXPECT_EQ(responses_event("error", R"({"code":"c","message":"m"})"),
            "event: error\ndata: {\"type\":\"error\",\"code\":\"c\",\"message\":\"m\"}\n\n");
}

}  // namespace
}  // namespace testing_support
