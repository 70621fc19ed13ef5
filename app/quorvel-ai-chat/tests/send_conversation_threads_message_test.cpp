// One message sent to the threads of a conversation, end to end: real
// loopback provider servers (chat completions, Anthropic, Responses), a
// real SQLite file, real attachments and linked pages, and the window's
// task manager and toaster. What each thread stores, shows and sends.

#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.h"
#include "pdf_fixture.h"
#include "testing/anthropic_server.h"
#include "testing/chat_completions_server.h"
#include "testing/http_server.h"
#include "testing/responses_server.h"
#include "windows/ai_chat_window/xhelper/conversation/stop_generation.h"
#include "xlog/xlog.h"
#include "xstd/percent_encoding.h"

namespace send_conversation_threads_message_test {

using namespace test_fixtures;
using quorvel_ai_chat::models::message::AsyncStatus;
using quorvel_ai_chat::models::message::MessageRole;
using testing_support::AnthropicScript;
using testing_support::AnthropicServer;
using testing_support::ChatCompletionsScript;
using testing_support::ChatCompletionsServer;
using testing_support::HttpServer;
using testing_support::Reply;
using testing_support::ResponsesScript;
using testing_support::ResponsesServer;
using testing_support::anthropic_event;
using testing_support::chat_chunk_line;

// The stream is a temporary, so the file is flushed and closed at the end of that statement and is
// complete when the path is returned. Binary mode keeps the PDF's bytes unchanged.
std::string write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// Builds a whole streamed reply in the order of the Anthropic protocol: the message opens, a text
// block opens, each given text becomes one delta, then the block and the message close. The deltas
// have to lie between the start and the stop of their block.
std::vector<std::string> anthropic_reply(const std::vector<std::string>& texts) {
  std::vector<std::string> out = {
    anthropic_event("message_start",
                    R"({"type":"message_start","message":{"id":"msg_engine_1","type":"message","role":"assistant",)"
                    R"("model":"claude","content":[],"stop_reason":null,"stop_sequence":null,)"
                    R"("usage":{"input_tokens":10,"output_tokens":1}}})"),
    anthropic_event("content_block_start",
                    R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})"),
  };
  for (const auto& t : texts) {
    // The text is put into the JSON by hand, so it has to be quoted and escaped first.
    out.push_back(anthropic_event("content_block_delta", R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":)" +
                                                             testing_support::json_quoted(t) + "}}"));
  }
  out.push_back(anthropic_event("content_block_stop", R"({"type":"content_block_stop","index":0})"));
  out.push_back(anthropic_event("message_delta", R"({"type":"message_delta","delta":{"stop_reason":"end_turn","stop_sequence":null},"usage":{"output_tokens":12}})"));
  out.push_back(anthropic_event("message_stop", R"({"type":"message_stop"})"));
  return out;
}

// The pointers lead into the message's own content, so the message must outlive the list. Missing
// content and plain text both give an empty list, which the callers catch by checking its size.
std::vector<const ai::Part*> parts_of(const Message& m) {
  std::vector<const ai::Part*> out;
  if (m.content && m.content->parts()) {
    for (const auto& p : *m.content->parts()) out.push_back(&p);
  }
  return out;
}

TEST(SendConversationThreadsMessage, ThreeProvidersOneStreamsOneIsStoppedOneFails) {
  AnthropicServer anthropic;
  anthropic.set_script(AnthropicScript::stream(anthropic_reply({ "Hel", "lo ", "world" })));
  ChatCompletionsServer chat;
  // The response stays open after its one chunk, so this reply is still running when the test
  // stops it. With a normal end it could finish first.
  chat.set_script(ChatCompletionsScript::stream({ chat_chunk_line("First words") }, ChatCompletionsScript::End::KeepAlive));
  ResponsesServer responses;
  responses.set_script(ResponsesScript::failure(401, R"({"error":{"message":"Incorrect API key provided"}})"));
  // Serves the page that the user's text links to.
  HttpServer pages;
  pages.route("GET", "/page", Reply::text("<html><body><h1>Local page</h1><p>Body text</p></body></html>"));

  // Opened before the providers are configured, so the search for the key at the end covers the
  // setup as well as the requests.
  xlog::ScopedCapture log;
  EngineHarness h;
  h.configure(ProviderKind::Anthropic, anthropic.base_url());
  h.configure(ProviderKind::XAI, chat.base_url());
  h.configure(ProviderKind::OpenAI, responses.base_url());
  auto first = h.add_thread(ProviderKind::Anthropic);
  auto second = h.add_thread(ProviderKind::XAI);
  auto third = h.add_thread(ProviderKind::OpenAI);
  auto pdf = write_file(h.db.dir / "report.pdf", one_page_pdf("Quarterly figures"));
  // The link stands in the middle of the sentence and has to be found there; the text itself is
  // stored unchanged.
  const std::string text = "Summarise " + pages.url("/page") + " please";
  h.send(text, { Attachment { pdf, 0 } });

  // The stopped thread: its first event is saved, then Stop generation.
  const auto second_id = h.thread_id(second);
  // Waits for the database row and not for the screen, because the test is about what a stopped
  // reply has already saved. Two rows mean the user's message and the reply.
  ASSERT_TRUE(run_until(h.cx(), [&] {
    auto rows = h.rows(second_id);
    return rows.size() == 2 && text_of(rows[1].content) == "First words";
  }));
  // The id is taken before the stop, to ask the task manager for this very reply afterwards.
  std::int64_t stopped = h.rows(second_id)[1].id;
  h.cx().update([&](App& app) {
    // Index 0 is the user's message, index 1 the reply.
    auto reply = second.read(app).message_vec_entity.read(app).at(1);
    quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::stop_generation(app, h.manager, reply);
    // Checked inside the same update: the manager has to forget the reply at once, not when its
    // task winds down later.
    EXPECT_FALSE(h.manager.read(app).key_of(stopped));
  });
  // The dropped chain closes the reply's response.
  EXPECT_TRUE(run_until(h.cx(), [&] { return chat.wait_for_client_gone(std::chrono::milliseconds(0)); }));
  // This can only come true because the second reply was stopped, as its server never ends the
  // response on its own.
  ASSERT_TRUE(h.wait_done());

  // The streamed reply, whole, in the row and on screen.
  auto first_rows = h.rows(h.thread_id(first));
  ASSERT_EQ(first_rows.size(), 2u);
  EXPECT_EQ(first_rows[1].role, MessageRole::Assistant);
  // The three deltas "Hel", "lo " and "world" are joined with nothing added between them.
  EXPECT_EQ(text_of(first_rows[1].content), "Hello world");
  auto first_messages = h.messages(first);
  ASSERT_EQ(first_messages.size(), 2u);
  EXPECT_EQ(text_of(first_messages[1].content), "Hello world");
  EXPECT_EQ(first_messages[1].async_status, AsyncStatus::succeeded());

  // The stopped reply keeps what was saved.
  auto second_rows = h.rows(second_id);
  EXPECT_EQ(text_of(second_rows[1].content), "First words");
  EXPECT_EQ(text_of(h.messages(second)[1].content), "First words");
  // A stopped reply goes back to the initial status, while the one that ran to its end is marked
  // as succeeded.
  EXPECT_EQ(h.messages(second)[1].async_status, AsyncStatus::initial());

  // The failed one: nothing written to its reply, one toast with its text.
  auto third_rows = h.rows(h.thread_id(third));
  ASSERT_EQ(third_rows.size(), 2u);
  EXPECT_FALSE(third_rows[1].content);
  // One toast for the three threads: the finished reply and the stopped one report nothing.
  EXPECT_EQ(h.toasts(), std::vector<std::string> { "API error: Incorrect API key provided" });
  EXPECT_EQ(h.messages(third)[1].async_status, AsyncStatus::succeeded());

  // Every user row: the text, the page as fetched, its own copy of the PDF.
  std::set<std::string> copies;
  for (const auto& thread : { first, second, third }) {
    auto rows = h.rows(h.thread_id(thread));
    // The parts point into the rows, so the rows are kept in a variable of their own for the
    // length of the pass.
    auto parts = parts_of(rows[0]);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(std::get<ai::TextPart>(*parts[0]).text.view(), text);
    const auto& link = std::get<ai::LinkPart>(*parts[1]).link;
    EXPECT_EQ(link.url.view(), pages.url("/page"));
    // The row keeps the page as HTML. It becomes markdown only on the way to the model, as the
    // check of the request body shows.
    EXPECT_NE(link.content.view().find("<h1>Local page</h1>"), std::string_view::npos);
    const auto& file = std::get<ai::FilePart>(*parts[2]).file;
    EXPECT_EQ(file.file_type, ai::FileType::Pdf);
    // The name is the one the user knows, while the path leads to a copy in the app's own folder.
    EXPECT_EQ(file.name, xstd::SharedString("report.pdf"));
    EXPECT_EQ(std::filesystem::path(file.path.view()).parent_path(), h.files_dir);
    EXPECT_EQ(std::filesystem::path(file.path.view()).extension(), ".pdf");
    EXPECT_TRUE(std::filesystem::exists(file.path.view()));
    copies.insert(file.path.into_string());
  }
  // A set drops equal paths, so three entries mean that no two threads share a copy.
  EXPECT_EQ(copies.size(), 3u);
  // The model read the PDF's text and the page as markdown.
  ASSERT_EQ(anthropic.requests().size(), 1u);
  // The provider gets the file's text under its name, not just a path that it could not open.
  const std::string body = anthropic.requests()[0].body;
  EXPECT_NE(body.find("File name: report.pdf"), std::string::npos) << body;
  EXPECT_NE(body.find("Quarterly figures"), std::string::npos) << body;
  EXPECT_NE(body.find("# Local page"), std::string::npos) << body;

  for (const auto& record : log.records()) EXPECT_EQ(record.message.find(kEngineKey), std::string::npos) << record.message;
}

TEST(SendConversationThreadsMessage, WebSearchAddsTheFirstThreeResultsAfterTheUsersLinks) {
  HttpServer web;
  std::string results = "<html><body>";
  // Five results are offered, so that taking only the first three is a real choice.
  for (int i = 1; i <= 5; ++i) {
    std::string target = web.url("/r" + std::to_string(i));
    std::string encoded = xstd::percent_encode_unreserved(target);
    // The form of a DuckDuckGo result link: a redirect without a scheme, with the real address
    // percent-encoded in one parameter and another parameter after it. The address has to be cut
    // out and decoded before the page can be fetched.
    results += "<a class=\"result__a\" href=\"//duckduckgo.com/l/?uddg=" + encoded + "&rut=abc\">R</a>";
    web.route("GET", "/r" + std::to_string(i), Reply::text("page " + std::to_string(i)));
  }
  results += "</body></html>";
  web.route("GET", "/html", Reply::text(results));
  ChatCompletionsServer chat;
  chat.set_script(ChatCompletionsScript::stream({ chat_chunk_line("ok"), "data: [DONE]\n\n" }));

  // The harness takes this server as the base address for searches, so the test does not depend on
  // the real search service.
  EngineHarness h(loopback_client(), web.url(""));
  h.configure(ProviderKind::XAI, chat.base_url());
  auto thread = h.add_thread(ProviderKind::XAI);
  // The space, the slash and the letter ü each need encoding in a query; ü is two bytes in UTF-8
  // and becomes %C3%BC. The last argument turns the web search on.
  h.send("a b/ü", {}, true);
  ASSERT_TRUE(h.wait_done());
  EXPECT_EQ(h.toasts(), std::vector<std::string> {});

  auto rows = h.rows(h.thread_id(thread));
  auto parts = parts_of(rows[0]);
  // The user's text and three links. The text has no link of its own, so the results follow it
  // directly.
  ASSERT_EQ(parts.size(), 4u);
  for (int i = 1; i <= 3; ++i) {
    const auto& link = std::get<ai::LinkPart>(*parts[i]).link;
    EXPECT_EQ(link.url.view(), web.url("/r" + std::to_string(i)));
    EXPECT_EQ(link.content.view(), "page " + std::to_string(i));
  }
  bool searched = false;
  // The server also gets the requests for the result pages, so the search is looked for among all
  // of them and not at a fixed position.
  for (const auto& r : web.requests()) searched |= r.target == "/html?q=a%20b%2F%C3%BC";
  EXPECT_TRUE(searched);
  EXPECT_EQ(text_of(rows[1].content), "ok");
}

TEST(SendConversationThreadsMessage, NoThreadsOneToastAndAThreadWithoutAModelIsSkipped) {
  ChatCompletionsServer chat;
  chat.set_script(ChatCompletionsScript::stream({ chat_chunk_line("ok"), "data: [DONE]\n\n" }));
  EngineHarness h;
  // With no thread to send to, the user sees one toast and no message is stored.
  h.send("hello");
  EXPECT_EQ(h.toasts(), std::vector<std::string> { "Unable to proceed with empty conversation threads" });
  EXPECT_EQ(test_fixtures::count(h.db.pool, Statement(Sql("SELECT count(*) FROM messages"))), 0);

  h.configure(ProviderKind::XAI, chat.base_url());
  auto a = h.add_thread(ProviderKind::XAI);
  // Two ways of having no usable model: this thread has none chosen, and the next one names a
  // model that does not exist.
  auto b = h.add_thread(std::nullopt);
  quorvel_ai_chat::db::thread::ThreadSettings gone;
  gone.model_id = xstd::SharedString("no-such-model");
  auto c = h.add_thread(ProviderKind::XAI, gone);
  h.send("hello");
  ASSERT_TRUE(h.wait_done());
  // The list still holds the toast of the first send, so it grows from one entry to three. The
  // outer parentheses keep the preprocessor from splitting the macro's arguments at the commas in
  // the braces.
  EXPECT_EQ(h.toasts(), (std::vector<std::string> { "Unable to proceed with empty conversation threads",
                                                     "Please select a model", "Please select a model" }));
  EXPECT_EQ(h.rows(h.thread_id(a)).size(), 2u);
  // A skipped thread does not even store the user's message, while the thread with a model goes on
  // as usual.
  EXPECT_EQ(h.rows(h.thread_id(b)).size(), 0u);
  EXPECT_EQ(h.rows(h.thread_id(c)).size(), 0u);
}

TEST(SendConversationThreadsMessage, AnEmptyReplyStaysWithoutContentAndACountAloneIsSaved) {
  ChatCompletionsServer chat;
  EngineHarness h;
  h.configure(ProviderKind::XAI, chat.base_url());
  auto thread = h.add_thread(ProviderKind::XAI);
  const auto id = h.thread_id(thread);

  // The stream ends without a single piece of text.
  chat.set_script(ChatCompletionsScript::stream({ "data: [DONE]\n\n" }));
  h.send("anything?");
  ASSERT_TRUE(h.wait_done());
  auto rows = h.rows(id);
  // The content stays NULL instead of becoming an empty text, which would be sent as a turn of its
  // own next time.
  EXPECT_FALSE(rows[1].content);
  EXPECT_EQ(h.messages(thread)[1].async_status, AsyncStatus::succeeded());

  // Replaces the first script, so the second send gets a text and a usage line.
  chat.set_script(ChatCompletionsScript::stream({ chat_chunk_line("Four"), testing_support::chat_usage_line(7, 3), "data: [DONE]\n\n" }));
  h.send("2+2?");
  ASSERT_TRUE(h.wait_done());
  rows = h.rows(id);
  // Each send adds a user row and a reply, so the second reply is at index 3.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(text_of(rows[3].content), "Four");
  // The 7 and the 3 of the usage line are added up into one count.
  EXPECT_EQ(rows[3].token_count, 10);
  EXPECT_EQ(h.toasts(), std::vector<std::string> {});
  // The empty reply took no place in the second request: user, user.
  ASSERT_EQ(chat.requests().size(), 2u);
  EXPECT_EQ(chat.requests()[1].body.find("\"assistant\""), std::string::npos) << chat.requests()[1].body;
}

}  // namespace send_conversation_threads_message_test
