/*
 * Imitates the model list and chat endpoints of Ollama or LM Studio on top of the test HTTP
 * server. The constructor sets up the routes for one kind; each request takes a copy of the
 * current faults and parses its body into a ChatAsk. The reply text, set by the test or derived
 * from the prompt, is cut into word-sized pieces and wrapped in the server's own wire format.
 * Unpaced streams go out through Reply::chunks, while paced, runaway and endless ones go through
 * pour(), which counts itself in the shared state so that a test can wait for it to end.
 */
#include "testing/local_model_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "testing/chat_completions_server.h"
#include "testing/ollama_server.h"
#include "xjson/parse.h"

namespace testing_support {

namespace {

// Only the prompt is lowered, so `word` must be given in lower case. It matches inside words too:
// "Decode" mentions "code".
bool mentions(std::string_view prompt, std::string_view word) {
  std::string lower(prompt);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

// What a chat request asks: the model, the last user message, the count of
// words in every message (the prompt's tokens), and whether to stream.
struct ChatAsk {
  std::string model;
  std::string prompt;
  std::uint32_t prompt_tokens { 0 };
  bool stream { false };
  // Used for LM Studio streams alone, where it adds a usage event before the end marker.
  bool include_usage { false };
};

// Counts the changes from blank to non-blank, so " hi  there " gives 2 and an empty text 0. It
// stands in for a tokenizer.
std::uint32_t word_count(std::string_view text) {
  std::uint32_t n = 0;
  bool in_word = false;
  for (char c : text) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank && !in_word) ++n;
    in_word = !blank;
  }
  return n;
}

// A message's text: a string, or the "text" parts of a list.
std::string text_of(const xjson::Value& content) {
  // Content that is neither a string nor a list gives an empty text, and list parts of other types
  // are skipped; the text parts are joined without a separator.
  if (content.is_string()) return content.as_string();
  std::string out;
  if (!content.is_array()) return out;
  for (const xjson::Value& part : content.as_array()) {
    const xjson::Value* type = part.find("type");
    const xjson::Value* text = part.find("text");
    if (type && type->is_string() && type->as_string() == "text" && text && text->is_string()) out += text->as_string();
  }
  return out;
}

// Gives nothing when the body is not a JSON object, "model" is not a string or "messages" is not a
// list; the callers turn that into a 400. Other fields of the wrong type are ignored and keep
// their defaults.
std::optional<ChatAsk> read_ask(std::string_view body, bool stream_by_default) {
  auto parsed = xjson::parse(body);
  if (parsed.is_error() || !parsed->is_object()) return std::nullopt;
  const xjson::Value* model = parsed->find("model");
  const xjson::Value* messages = parsed->find("messages");
  if (!model || !model->is_string() || !messages || !messages->is_array()) return std::nullopt;
  ChatAsk ask;
  ask.model = model->as_string();
  // Applies when the request has no boolean "stream": the Ollama handler passes true, the LM
  // Studio one false.
  ask.stream = stream_by_default;
  if (const xjson::Value* stream = parsed->find("stream"); stream && stream->is_bool()) ask.stream = stream->as_bool();
  if (const xjson::Value* options = parsed->find("stream_options"); options && options->is_object()) {
    if (const xjson::Value* usage = options->find("include_usage"); usage && usage->is_bool()) ask.include_usage = usage->as_bool();
  }
  for (const xjson::Value& message : messages->as_array()) {
    const xjson::Value* role = message.find("role");
    const xjson::Value* content = message.find("content");
    if (!content) continue;
    std::string text = text_of(*content);
    // Messages of every role count towards the prompt's tokens, though only user messages can
    // become the prompt.
    ask.prompt_tokens += word_count(text);
    // Overwritten by each user message, so the last one remains. The text may be moved because its
    // words have been counted already.
    if (role && role->is_string() && role->as_string() == "user") ask.prompt = std::move(text);
  }
  return ask;
}

// How a reply's bytes go out: as fast as the connection takes them, or
// paced in bytes or in pieces a second (see LocalServerFaults).
struct Pace {
  // Zero in either rate means no pacing of that sort.
  std::size_t bytes_per_second { 0 };
  std::size_t pieces_per_second { 0 };
  // How many pieces at the start are exempt from pieces_per_second, so that a reply can begin
  // quickly and then slow down.
  std::size_t unpaced_pieces { 0 };
};

Pace pace_of(const LocalServerFaults& faults) {
  // Filled by position, so the order must follow the fields of Pace.
  return {faults.bytes_per_second, faults.pieces_per_second, faults.unpaced_pieces};
}

// Writes `next()` piece after piece, in writes of about 16 KiB, paced as
// `pace` says, until `next` gives nothing or the client leaves.
void pour(LocalModelServer::Shared& shared, ReplyStream& out, const Pace& pace,
          const std::function<std::optional<std::string>()>& next) {
  using Clock = std::chrono::steady_clock;
  ++shared.pouring;
  // Lowers the count on every way out of pour(), including the early returns;
  // wait_for_pours_to_end() relies on it coming back to zero.
  struct Ended {
    LocalModelServer::Shared& shared;
    ~Ended() { --shared.pouring; }
  } ended { shared };
  constexpr std::size_t kWrite = 16 * 1024;
  const auto start = Clock::now();
  // Set when the first paced piece is due, so that time spent on the unpaced ones does not count
  // against the pace.
  std::optional<Clock::time_point> paced_from;
  std::uint64_t sent = 0;
  std::size_t pieces = 0;
  std::string batch;
  // False when the server stops meanwhile.
  const auto wait_until = [&](Clock::time_point due) {
    // A time already past gives no wait, so a pour that fell behind catches up instead of adding
    // delay.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
    return wait.count() <= 0 || out.pause(wait);
  };
  const auto flush = [&] {
    // Fails when the client has left or the server is stopping; pour() then ends without asking
    // for more pieces.
    if (!out.write(batch)) return false;
    sent += batch.size();
    shared.poured += batch.size();
    batch.clear();
    return true;
  };
  for (;;) {
    std::optional<std::string> piece = next();
    // Piece pacing takes precedence over byte pacing from here on, and each such piece is a write
    // of its own.
    if (piece && pace.pieces_per_second > 0 && pieces >= pace.unpaced_pieces) {
      // What came before goes at once; each paced piece at its own time,
      // counted from the first, so that the pace never drifts.
      if (!batch.empty() && !flush()) return;
      if (!paced_from) paced_from = Clock::now();
      // Numbers the paced pieces from zero. With 2 unpaced pieces and 4 a second, the third piece
      // has nth 0 and goes at once, and the fourth has nth 1 and is due 250,000 microseconds after
      // it.
      const std::uint64_t nth = pieces++ - pace.unpaced_pieces;
      if (!wait_until(*paced_from + std::chrono::microseconds(nth * 1'000'000 / pace.pieces_per_second))) return;
      batch = std::move(*piece);
      if (!flush()) return;
      continue;
    }
    if (piece) {
      batch += *piece;
      ++pieces;
    }
    // At a pace, each write waits for its time; a small batch goes out at once then.
    const bool full = batch.size() >= kWrite || (pace.bytes_per_second > 0 && batch.size() >= pace.bytes_per_second / 100);
    // A batch is full at 16 KiB or at a hundredth of a second's bytes: at 10,000 bytes a second
    // that is 100 bytes. When the pieces run out, whatever remains is sent, full or not.
    if (!batch.empty() && (full || !piece)) {
      // The due time follows from the bytes already sent: after 5,000 bytes at 10,000 a second,
      // the next write is due half a second from the start. The first write is due at once.
      if (pace.bytes_per_second > 0 && !wait_until(start + std::chrono::microseconds(sent * 1'000'000 / pace.bytes_per_second)))
        return;
      if (!flush()) return;
    }
    if (!piece) return;
  }
}

// The pieces of a streamed reply and its ending: as they are, or slow, cut
// short, paced, or run away (the pieces again and again, no ending).
Reply streamed(const std::shared_ptr<LocalModelServer::Shared>& shared, std::vector<std::string> pieces,
               std::vector<std::string> ending, const LocalServerFaults& faults, std::string content_type) {
  // Without a pace or a runaway, each piece is a chunk of its own. `gap` and `cut_after` work on
  // this path only; pour() knows nothing of them.
  if (!faults.runaway && faults.bytes_per_second == 0 && faults.pieces_per_second == 0) {
    pieces.insert(pieces.end(), ending.begin(), ending.end());
    // Counted with the ending included: of 5 pieces and 2 ending ones, a cut after 6 still sends
    // the first ending piece. A cut at or past the total leaves the reply whole.
    const bool cut = faults.cut_after && *faults.cut_after < pieces.size();
    if (cut) pieces.resize(*faults.cut_after);
    return Reply::chunks(std::move(pieces), faults.gap, cut, std::move(content_type));
  }
  // The script runs after the request handler has returned, so it holds its own copies of the
  // pieces and faults, and a share of the state that pour() updates.
  return Reply::streamed(
      [shared, pieces = std::move(pieces), ending = std::move(ending), faults](ReplyStream& out) {
        std::size_t at = 0;
        pour(*shared, out, pace_of(faults), [&]() -> std::optional<std::string> {
          const std::size_t length = pieces.size() + (faults.runaway ? 0 : ending.size());
          // The check for no pieces also protects the remainder below from a division by zero.
          if (pieces.empty() || (!faults.runaway && at >= length)) return std::nullopt;
          const std::size_t i = at++;
          // Wraps round for ever, so the pour ends only when a write or pause fails.
          if (faults.runaway) return pieces[i % pieces.size()];
          // With 3 pieces, index 3 is the first of the ending.
          return i < pieces.size() ? pieces[i] : ending[i - pieces.size()];
        });
      },
      std::move(content_type));
}

// A model list of `head`, then `entry` with commas until the client
// leaves, under the declared length when there is one.
Reply endless_list(const std::shared_ptr<LocalModelServer::Shared>& shared, std::string head, std::string entry,
                   const LocalServerFaults& faults) {
  Reply reply = Reply::streamed(
      [shared, head = std::move(head), entry = std::move(entry)](ReplyStream& out) {
        bool first = true;
        pour(*shared, out, {}, [&]() -> std::optional<std::string> {
          // The head goes out once, with the first entry; each later piece brings its own comma.
          // The text stays a valid beginning of a JSON list that is never closed.
          std::string piece = first ? head + entry : "," + entry;
          first = false;
          return piece;
        });
      },
      "application/json");
  // When unset, the reply is chunked and announces no length.
  reply.content_length = faults.declared_list_bytes;
  return reply;
}

// The reply set on the server, else the generator's.
std::string reply_to(LocalModelServer::Shared& shared, std::string_view prompt) {
  // Locked because a test may call set_reply() while requests are being served; the text is
  // returned as a copy.
  std::lock_guard lock(shared.mutex);
  return shared.reply ? *shared.reply : generated_reply(prompt);
}

// ---- Ollama

constexpr std::string_view kOllamaTagsHead = "{\"models\":[";

// Only the name differs between models; the size, digest and details are the same for all.
std::string ollama_tag(const std::string& model) {
  return "{\"name\":" + json_quoted(model) + ",\"model\":" + json_quoted(model) +
         ",\"modified_at\":\"2025-06-01T10:00:00.000000Z\",\"size\":2019393189,"
         "\"digest\":\"a80c4f17acd55265feec403c7aef86be0c25983ab279d83f3bcd3abbcb5b8b72\","
         "\"details\":{\"parent_model\":\"\",\"format\":\"gguf\",\"family\":\"llama\",\"families\":[\"llama\"],"
         "\"parameter_size\":\"3.2B\",\"quantization_level\":\"Q4_K_M\"}}";
}

std::string ollama_tags(const std::vector<std::string>& models) {
  std::string out(kOllamaTagsHead);
  // The comma goes before each entry but the first, so no models at all gives an empty list.
  for (std::size_t i = 0; i < models.size(); ++i) out += (i ? "," : "") + ollama_tag(models[i]);
  return out + "]}";
}

Reply ollama_chat(const std::shared_ptr<LocalModelServer::Shared>& shared, const LocalServerFaults& faults,
                  const ServedRequest& request) {
  // An Ollama request that does not mention "stream" is streamed. The checks run in a fixed order:
  // a malformed body gets 400, an unknown model 404, and only a request that passes both meets
  // fail_status.
  auto ask = read_ask(request.body, true);
  if (!ask) return Reply::json("{\"error\":\"invalid request body\"}", 400);
  // The name must match exactly. The list is read without the lock, as nothing here changes it
  // once the constructor has filled it.
  if (std::find(shared->models.begin(), shared->models.end(), ask->model) == shared->models.end())
    return Reply::json("{\"error\":" + json_quoted("model \"" + ask->model + "\" not found, try pulling it first") + "}", 404);
  if (faults.fail_status) return Reply::json("{\"error\":\"llama runner process has terminated\"}", *faults.fail_status);
  const std::string reply = reply_to(*shared, ask->prompt);
  // A runaway reply sends the whole reply in each event, again and again.
  const auto pieces = faults.runaway ? std::vector<std::string> { reply } : reply_pieces(reply);
  // The number of pieces serves as the count of reply tokens.
  const auto done = ollama_done_line(ask->prompt_tokens, pieces.size(), "stop", ask->model);
  if (!ask->stream) {
    // The whole reply in the last record's message.
    std::string whole = done;
    // The 12 characters are "content":"" with its quotes, so the done record must contain an empty
    // content for the search to succeed; replace() throws if it is not found.
    whole.replace(whole.find("\"content\":\"\""), 12, "\"content\":" + json_quoted(reply));
    whole.pop_back();
    return Reply::json(std::move(whole));
  }
  std::vector<std::string> lines;
  for (const std::string& piece : pieces) lines.push_back(ollama_chat_line(piece, {}, ask->model));
  // The done record is passed as the ending, so a runaway reply never sends it.
  return streamed(shared, std::move(lines), {done}, faults, "application/x-ndjson");
}

// ---- LM Studio

constexpr std::string_view kLMStudioModelsHead = "{\"object\":\"list\",\"data\":[";

// The detailed form is for /api/v0/models and the short one for /v1/models; each branch closes the
// object itself.
std::string lm_studio_model(const std::string& model, bool detailed) {
  return "{\"id\":" + json_quoted(model) + ",\"object\":\"model\"" +
         (detailed ? ",\"type\":\"llm\",\"publisher\":\"lmstudio-community\",\"arch\":\"llama\","
                     "\"compatibility_type\":\"gguf\",\"quantization\":\"Q4_K_M\",\"state\":\"loaded\","
                     "\"max_context_length\":131072}"
                   : ",\"owned_by\":\"organization_owner\"}");
}

std::string lm_studio_models(const std::vector<std::string>& models, bool detailed) {
  std::string out(kLMStudioModelsHead);
  for (std::size_t i = 0; i < models.size(); ++i) out += (i ? "," : "") + lm_studio_model(models[i], detailed);
  return out + "]}";
}

// Returns an object left open after a comma: the caller adds at least one more member and the
// closing brace.
std::string completion_head(std::string_view object, std::string_view model) {
  return "{\"id\":\"chatcmpl-local\",\"object\":\"" + std::string(object) + "\",\"created\":1748772000,\"model\":" +
         json_quoted(model) + ",\"system_fingerprint\":" + json_quoted(model) + ",";
}

// Gives a bare member without a comma or an enclosing brace, so that it fits both the whole reply
// and the usage event.
std::string usage_of(std::uint32_t prompt, std::uint32_t completion) {
  return "\"usage\":{\"prompt_tokens\":" + std::to_string(prompt) + ",\"completion_tokens\":" +
         std::to_string(completion) + ",\"total_tokens\":" + std::to_string(prompt + completion) + "}";
}

Reply lm_studio_chat(const std::shared_ptr<LocalModelServer::Shared>& shared, const LocalServerFaults& faults,
                     const ServedRequest& request) {
  // Unlike Ollama's, an LM Studio request without "stream" gets one whole reply. The order of the
  // checks is the same: 400, 404, then fail_status.
  auto ask = read_ask(request.body, false);
  if (!ask) return Reply::json("{\"error\":\"'messages' field is required\"}", 400);
  if (std::find(shared->models.begin(), shared->models.end(), ask->model) == shared->models.end())
    return Reply::json("{\"error\":" + json_quoted("Model \"" + ask->model + "\" not found. Please load it first.") + "}", 404);
  if (faults.fail_status) return Reply::json("{\"error\":\"The model has crashed without additional information.\"}", *faults.fail_status);
  const std::string reply = reply_to(*shared, ask->prompt);
  // A runaway reply sends the whole reply in each event, again and again.
  const auto pieces = faults.runaway ? std::vector<std::string> { reply } : reply_pieces(reply);
  // Each piece counts as one token, whether the reply is streamed or not.
  const auto completion_tokens = static_cast<std::uint32_t>(pieces.size());
  if (!ask->stream) {
    return Reply::json(completion_head("chat.completion", ask->model) +
                       "\"choices\":[{\"index\":0,\"logprobs\":null,\"finish_reason\":\"stop\",\"message\":{\"role\":"
                       "\"assistant\",\"content\":" +
                       json_quoted(reply) + "}}]," + usage_of(ask->prompt_tokens, completion_tokens) + ",\"stats\":{}}");
  }
  std::vector<std::string> events;
  std::vector<std::string> ending;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Only the first delta names the role; the later ones carry content alone.
    const std::string role = i == 0 ? "\"role\":\"assistant\"," : "";
    events.push_back("data: " + completion_head("chat.completion.chunk", ask->model) +
                     "\"choices\":[{\"index\":0,\"delta\":{" + role + "\"content\":" + json_quoted(pieces[i]) +
                     "},\"logprobs\":null,\"finish_reason\":null}]}\n\n");
  }
  // The ending is kept apart from the content events because streamed() drops it for a runaway
  // reply. Its order matters to clients: finish reason, usage if asked for, then the [DONE]
  // marker.
  ending.push_back("data: " + completion_head("chat.completion.chunk", ask->model) +
                   "\"choices\":[{\"index\":0,\"delta\":{},\"logprobs\":null,\"finish_reason\":\"stop\"}]}\n\n");
  if (ask->include_usage)
    ending.push_back("data: " + completion_head("chat.completion.chunk", ask->model) + "\"choices\":[]," +
                     usage_of(ask->prompt_tokens, completion_tokens) + "}\n\n");
  ending.push_back("data: [DONE]\n\n");
  return streamed(shared, std::move(events), std::move(ending), faults, "text/event-stream");
}

}  // namespace

// Depends on the prompt alone, so a test can call it to learn what the server will answer. The
// sections are independent and come in a fixed order: a prompt with both "table" and "code" gets
// the code first.
std::string generated_reply(std::string_view prompt) {
  std::string reply = "You asked: " + std::string(prompt) + "\n";
  if (mentions(prompt, "code")) reply += "\nHere is some code:\n\n```python\ndef add(a, b):\n    return a + b\n```\n";
  if (mentions(prompt, "table"))
    reply += "\nA table:\n\n| Planet | Moons |\n| --- | ---: |\n| Earth | 1 |\n| Mars | 2 |\n";
  if (mentions(prompt, "formula")) reply += "\nA formula:\n\n$$\n\\int_0^1 x^2 \\, dx = \\frac{1}{3}\n$$\n";
  return reply + "\nThat is all.";
}

// Blanks stay with the word after them, and trailing blanks form a last piece, so the pieces
// joined give the reply back exactly. "You asked: hi\n" becomes "You", " asked:", " hi" and "\n".
// An empty reply has no pieces.
std::vector<std::string> reply_pieces(std::string_view reply) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < reply.size()) {
    std::size_t word = start;
    while (word < reply.size() && std::isspace(static_cast<unsigned char>(reply[word]))) ++word;
    std::size_t end = word;
    while (end < reply.size() && !std::isspace(static_cast<unsigned char>(reply[end]))) ++end;
    pieces.emplace_back(reply.substr(start, end - start));
    start = end;
  }
  return pieces;
}

LocalModelServer::LocalModelServer(LocalServerKind kind, std::vector<std::string> models)
    : m_shared(std::make_shared<Shared>()) {
  m_shared->kind = kind;
  m_shared->models = std::move(models);
  // Each request works on one copy of the faults, so a set_faults() in the middle of a reply does
  // not alter it.
  auto faults_of = [](Shared& shared) {
    std::lock_guard lock(shared.mutex);
    return shared.faults;
  };
  // The first model's entry again and again, for an endless list.
  const std::string model = m_shared->models.empty() ? std::string("model") : m_shared->models.front();
  // Makes a handler for one list endpoint. The normal body is built once, here, while the faults
  // are read at each request, so the same route can turn endless and back.
  auto list = [shared = m_shared, faults_of](std::string whole, std::string_view head, std::string entry) {
    return [=, head = std::string(head)](const ServedRequest&) {
      const LocalServerFaults faults = faults_of(*shared);
      return faults.endless_list ? endless_list(shared, head, entry, faults) : Reply::json(whole);
    };
  };
  // Only the chosen kind's paths are routed; the HTTP server answers 404 to the other's.
  if (kind == LocalServerKind::Ollama) {
    m_server.route("GET", "/api/tags", list(ollama_tags(m_shared->models), kOllamaTagsHead, ollama_tag(model)));
    m_server.route("POST", "/api/chat", [shared = m_shared, faults_of](const ServedRequest& request) {
      return ollama_chat(shared, faults_of(*shared), request);
    });
  } else {
    m_server.route("GET", "/api/v0/models",
                   list(lm_studio_models(m_shared->models, true), kLMStudioModelsHead, lm_studio_model(model, true)));
    m_server.route("GET", "/v1/models",
                   list(lm_studio_models(m_shared->models, false), kLMStudioModelsHead, lm_studio_model(model, false)));
    // The handler shares ownership of the state, as does a script made from it, so neither refers
    // back to this object.
    m_server.route("POST", "/v1/chat/completions", [shared = m_shared, faults_of](const ServedRequest& request) {
      return lm_studio_chat(shared, faults_of(*shared), request);
    });
  }
}

LocalModelServer::~LocalModelServer() = default;

std::string LocalModelServer::base_url() const {
  std::string url = m_server.url("/");
  // Drops the final slash, so that a path such as "/api/tags" can be appended directly.
  url.pop_back();
  return url;
}

// Polls every 5 ms until no pour is running. It returns true at once when none has started, so a
// test should first make sure that the request got that far.
bool LocalModelServer::wait_for_pours_to_end(std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (m_shared->pouring.load() > 0) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Replaces all the faults together; requests whose handler has already taken its copy keep the old
// ones.
void LocalModelServer::set_faults(LocalServerFaults faults) {
  std::lock_guard lock(m_shared->mutex);
  m_shared->faults = faults;
}

// An empty optional brings back the generated reply, while an empty string is itself a reply.
void LocalModelServer::set_reply(std::optional<std::string> reply) {
  std::lock_guard lock(m_shared->mutex);
  m_shared->reply = std::move(reply);
}

}  // namespace testing_support
