// The rules of the thread controls, as tables: the output token limit's
// input check and stored value, the system prompt's blank rule, the
// slider and select labels, the reasoning cycle with its icons and
// tooltips, and the token monitor's abbreviations.

#include <gtest/gtest.h>

#include "models/thread/reasoning_effort.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/reasoning_button.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/token_monitor.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_checks.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/message_context_select.h"

namespace {

using namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents;
using quorvel_ai_chat::models::thread::ReasoningEffort;
namespace et = xthread::edit_thread;

// The check judges the whole text of the field, so empty text must pass or the field could not be
// cleared. The accepted range ends exactly at the signed 32-bit limits: 2147483647 passes and
// 2147483648 does not. A sign needs a digit after it, and spaces on either side are refused, not
// trimmed.
TEST(ThreadSettingsChecks, TheOutputTokenLimitTakesSigned32BitNumbersOnly) {
  struct Case {
    const char* text;
    bool taken;
  } cases[] = {
      {"", true},
      {"0", true},
      {"2147483647", true},
      {"-2147483648", true},
      {"+5", true},
      {"-5", true},
      {"007", true},
      {"2147483648", false},
      {"-2147483649", false},
      {"99999999999999999999999", false},
      {"-", false},
      {"+", false},
      {"abc", false},
      {"12a", false},
      {" 5", false},
      {"5 ", false},
      {"1.5", false},
      {"1e3", false},
      {"--5", false},
      {"\xd9\xa3", false},  // an Arabic-Indic digit
  };
  // The text is printed in quotes so that a failing case with a leading or trailing space can be
  // told from "5".
  for (const auto& c : cases) EXPECT_EQ(et::output_token_limit_input_check(c.text), c.taken) << "\"" << c.text << "\"";
}

// The conversion is wider than the input check: it reads signed 64-bit numbers, so
// 9223372036854775807 is kept and one more gives no limit. Text that is not a number gives no
// limit either, without an error, and "-0" becomes a plain 0.
TEST(ThreadSettingsChecks, AFieldTextBecomesTheStoredLimit) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> limit;
  } cases[] = {
      {"", std::nullopt},     {"   ", std::nullopt}, {"4096", 4096},     {"+12", 12},
      {"-5", -5},             {"-0", 0},             {"2147483647", 2147483647},
      {"9223372036854775807", 9223372036854775807},  {"9223372036854775808", std::nullopt},
      {" 7", std::nullopt},   {"x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(et::output_token_limit_from_text(c.text), c.limit) << "\"" << c.text << "\"";
  // No limit is shown as empty text, which the table above reads back as no limit, so showing a
  // value and reading it again changes nothing.
  EXPECT_EQ(et::output_token_limit_text(std::nullopt), "");
  EXPECT_EQ(et::output_token_limit_text(-12), "-12");
  EXPECT_EQ(et::output_token_limit_text(2147483647), "2147483647");
}

// Blank means whitespace of several kinds, tabs and line breaks included, and is stored as an
// absent prompt, not as an empty string.
TEST(ThreadSettingsChecks, ABlankSystemPromptIsNoneAnyOtherIsKeptAsTyped) {
  EXPECT_EQ(et::system_prompt_from_text(""), std::nullopt);
  EXPECT_EQ(et::system_prompt_from_text("   "), std::nullopt);
  EXPECT_EQ(et::system_prompt_from_text("\n\t \r\n"), std::nullopt);
  // The blank rule decides only between none and some. It must not trim what it keeps, so the
  // outer spaces and the final line break come back unchanged.
  for (const char* kept : {"Be brief.", "  padded  ", "line one\nline 'two'\n"}) {
    auto stored = et::system_prompt_from_text(kept);
    ASSERT_TRUE(stored) << kept;
    EXPECT_EQ(stored->view(), kept);
  }
}

TEST(ThreadSettingsChecks, LabelsOfSlidersAndTheContextLimit) {
  EXPECT_EQ(et::slider_label("Temperature: ", 1.0f), "Temperature: 1.0");
  EXPECT_EQ(et::slider_label("Temperature: ", 0.5f), "Temperature: 0.5");
  // This is the single-precision 0.7 written out as a double, the form a stored slider value
  // takes. The label rounds it to one decimal, so the long tail does not show.
  EXPECT_EQ(et::slider_label("Top P: ", static_cast<float>(0.699999988079071)), "Top P: 0.7");
  // Ordinary number formatting would print the sign of a negative zero as "-0.0"; the label has to
  // drop it.
  EXPECT_EQ(et::slider_label("Presence penalty: ", -0.0f), "Presence penalty: 0.0");
  EXPECT_EQ(et::slider_label("Frequency penalty: ", -1.0f), "Frequency penalty: -1.0");
  namespace mcs = et::xcomponents::message_context_select;
  // An absent limit and a limit of 0 are opposites here: all messages against none. 1 takes the
  // singular, and a negative number falls through to the plural form with its sign.
  struct Case {
    std::optional<std::int64_t> limit;
    const char* label;
  } cases[] = {{std::nullopt, "All previous messages"}, {0, "No messages"}, {1, "Last 1 message"},
               {2, "Last 2 messages"},               {10, "Last 10 messages"}, {25, "Last 25 messages"},
               {-3, "Last -3 messages"}};
  for (const auto& c : cases) EXPECT_EQ(mcs::message_context_limit_label(c.limit), c.label);
}

// Each row follows one effort through its stored text, the way back, the next step, the icon and
// the tooltip. A new effort needs a row here and a changed neighbour in the cycle.
TEST(ReasoningEffort, TheCycleItsStoredTextsIconsAndTooltips) {
  namespace rb = conversation_input_section::xcomponents::reasoning_button;
  using quorvel_ai_chat::models::thread::next_reasoning_effort;
  using quorvel_ai_chat::models::thread::reasoning_effort_of;
  using quorvel_ai_chat::models::thread::reasoning_effort_text;
  struct Case {
    ReasoningEffort effort;
    std::optional<std::string> stored;
    ReasoningEffort next;
    ai_icons::AiIcon icon;
    const char* tooltip;
  } cases[] = {
      {ReasoningEffort::None, std::nullopt, ReasoningEffort::One, ai_icons::AiIcon::ReasoningNone, "No reasoning"},
      {ReasoningEffort::One, "ONE", ReasoningEffort::Two, ai_icons::AiIcon::ReasoningEffortOne, "Low reasoning effort"},
      {ReasoningEffort::Two, "TWO", ReasoningEffort::Three, ai_icons::AiIcon::ReasoningEffortTwo, "Medium reasoning effort"},
      {ReasoningEffort::Three, "THREE", ReasoningEffort::None, ai_icons::AiIcon::ReasoningEffortThree, "High reasoning effort"},
  };
  for (const auto& c : cases) {
    auto text = reasoning_effort_text(c.effort);
    // The text is copied into a std::string so that both sides are optionals of one type; None
    // then has to be absent, since an empty string would not compare equal.
    EXPECT_EQ(text ? std::optional<std::string>(std::string(text->view())) : std::nullopt, c.stored);
    EXPECT_EQ(reasoning_effort_of(text), c.effort) << "read back";
    EXPECT_EQ(next_reasoning_effort(c.effort), c.next);
    EXPECT_EQ(rb::reasoning_icon(true, c.effort), c.icon);
    EXPECT_EQ(rb::reasoning_tooltip(true, c.effort), c.tooltip);
    EXPECT_EQ(rb::reasoning_icon(false, c.effort), ai_icons::AiIcon::ReasoningNone) << "unsupported, whatever is stored";
    EXPECT_EQ(rb::reasoning_tooltip(false, c.effort), "Reasoning unsupported");
  }
  // Traced from Two: Three, None, One, Two. A cycle of any other length would end elsewhere after
  // four steps.
  ReasoningEffort e = ReasoningEffort::Two;
  for (int i = 0; i < 4; ++i) e = next_reasoning_effort(e);
  EXPECT_EQ(e, ReasoningEffort::Two) << "four clicks come back";
  EXPECT_EQ(reasoning_effort_of(xstd::SharedString("four")), ReasoningEffort::None) << "an unknown text reads as none";
}

// Thousands are cut off, not rounded, so 1999 gives "1k". There is no larger unit: 1048576 divided
// by 1000 gives "1048k". Numbers below 1000, the negative one included, are printed whole.
TEST(TokenMonitor, TheAbbreviations) {
  namespace tm = conversation_input_section::xcomponents::token_monitor;
  struct Case {
    std::int64_t n;
    const char* text;
  } cases[] = {{0, "0"},         {999, "999"},       {1000, "1k"},         {1999, "1k"},
               {128000, "128k"}, {200000, "200k"},   {1048576, "1048k"},   {-5, "-5"}};
  for (const auto& c : cases) EXPECT_EQ(tm::abbreviate_token_count(c.n), c.text) << c.n;
}

}  // namespace
