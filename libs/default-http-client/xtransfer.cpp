/*
 * Passes a response one way and a streamed upload the other, with all shared state under one
 * mutex. Each method changes state under the lock, moves out the job to run, and calls it or the
 * engine link only after unlocking, since either may come back into the transfer and the mutex is
 * not recursive. Pausing works in pairs: the side that cannot go on sets a flag, and the other
 * side clears it and asks the link to resume. The link itself is read without the lock, so bind()
 * must come before other threads use the transfer.
 */
#include "default-http-client/xtransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "default-http-client/xcurl_engine.h"

namespace default_http_client {

void Transfer::wake(io_runtime::Job& waker) {
  if (waker) waker();
}

std::optional<xstd::Result<ResponseHead>> Transfer::poll_head(io_runtime::Job& waker) {
  std::lock_guard lock(m_mutex);
  if (m_head) {
    auto out = std::move(m_head);
    // A moved-from optional still holds a value; without the reset, the next poll would hand out
    // an emptied head.
    m_head.reset();
    m_head_taken = true;
    return out;
  }
  // A second poll gets an error, as no other head will come to wake it.
  if (m_head_taken) return xstd::Result<ResponseHead>(xstd::error("response head already taken"));
  m_head_waker = std::move(waker);
  return std::nullopt;
}

ChunkPoll Transfer::poll_chunk(io_runtime::Job& waker) {
  bool resume = false;
  ChunkPoll out = Pending{};
  {
    std::lock_guard lock(m_mutex);
    // Buffered bytes go out before the error or the end, so a reader gets all that arrived ahead
    // of a failure. Those two are not used up: later polls see them again.
    if (!m_inbox.empty()) {
      BodyChunk chunk;
      chunk.bytes.swap(m_inbox);
      // The recycled buffer, already cleared, becomes the new inbox and brings its capacity along.
      m_inbox.swap(m_spare);
      if (m_recv_paused) {
        m_recv_paused = false;
        resume = true;
      }
      out = std::move(chunk);
    } else if (m_body_error) {
      out = *m_body_error;
    } else if (m_ended) {
      out = BodyEnd{};
    } else {
      m_body_waker = std::move(waker);
    }
  }
  if (resume && m_link) m_link->resume(shared_from_this());
  return out;
}

void Transfer::recycle(std::string buffer) {
  buffer.clear();
  std::lock_guard lock(m_mutex);
  // Only the larger buffer is kept; the other is freed with the parameter, after the lock is
  // released.
  if (buffer.capacity() > m_spare.capacity()) m_spare.swap(buffer);
}

void Transfer::cancel() {
  io_runtime::Job head_waker, body_waker, upload_waker;  // dropped unrun, outside the lock
  {
    std::lock_guard lock(m_mutex);
    // Only the first cancel of an unfinished transfer reaches the engine.
    if (m_cancelled || m_finished) return;
    m_cancelled = true;
    head_waker = std::move(m_head_waker);
    body_waker = std::move(m_body_waker);
    upload_waker = std::move(m_upload_waker);
  }
  if (m_link) m_link->cancel(shared_from_this());
}

bool Transfer::finished() const {
  std::lock_guard lock(m_mutex);
  return m_finished;
}

bool Transfer::closed() const {
  std::lock_guard lock(m_mutex);
  return m_finished || m_cancelled;
}

ResponseHead Transfer::take_parsed_head() {
  ResponseHead head;
  head.status = parsing_status;
  head.version = parsing_version;
  // Appending keeps repeated names, such as several Set-Cookie fields, apart.
  for (auto& [name, value] : parsing_fields) head.headers.append(std::move(name), http_client::HeaderValue(std::move(value)));
  parsing_fields.clear();
  return head;
}

bool Transfer::offer_upload(std::string& chunk, io_runtime::Job& waker) {
  bool resume = false;
  {
    std::lock_guard lock(m_mutex);
    // True here means "do not wait", not "queued": the chunk is left untouched and will not be
    // sent.
    if (m_finished || m_cancelled) return true;
    // The limit counts chunks, not bytes. On false the caller still owns the chunk and offers it
    // again.
    if (m_upload.size() >= kUploadQueue) {
      m_upload_waker = std::move(waker);
      return false;
    }
    m_upload.push_back(std::move(chunk));
    resume = std::exchange(m_send_paused, false);
  }
  if (resume && m_link) m_link->resume(shared_from_this());
  return true;
}

void Transfer::end_upload() {
  bool resume = false;
  {
    std::lock_guard lock(m_mutex);
    m_upload_ended = true;
    // A paused upload has to be resumed for curl to ask again and learn of the end.
    resume = std::exchange(m_send_paused, false);
  }
  if (resume && m_link) m_link->resume(shared_from_this());
}

void Transfer::fail_upload(xstd::Error error) {
  bool resume = false;
  {
    std::lock_guard lock(m_mutex);
    m_upload_error = std::move(error);
    resume = std::exchange(m_send_paused, false);
  }
  if (resume && m_link) m_link->resume(shared_from_this());
}

bool Transfer::upload_closed() const {
  std::lock_guard lock(m_mutex);
  return m_finished || m_cancelled;
}

void Transfer::bind(std::shared_ptr<EngineLink> link) { m_link = std::move(link); }

void Transfer::deliver_head(ResponseHead head) {
  io_runtime::Job waker;
  {
    std::lock_guard lock(m_mutex);
    // The first head stays; later ones are dropped, even after the reader took it.
    if (m_head || m_head_taken) return;
    m_head = std::move(head);
    waker = std::move(m_head_waker);
  }
  wake(waker);
}

bool Transfer::head_delivered() const {
  std::lock_guard lock(m_mutex);
  return m_head.has_value() || m_head_taken;
}

bool Transfer::push_body(const char* data, std::size_t size) {
  io_runtime::Job waker;
  {
    std::lock_guard lock(m_mutex);
    // Claiming the bytes as taken drops them and avoids a pause that no reader would lift.
    if (m_cancelled) return true;
    // The size is checked before the append, so the inbox can pass the mark by one piece: at
    // 1048575 bytes, a 16384-byte piece still goes in whole. A refused piece is kept by curl and
    // handed over again after the pause.
    if (m_inbox.size() >= kHighWater) {
      m_recv_paused = true;
      return false;
    }
    // Room for a whole write of curl's at once: appends then never move the bytes.
    if (m_inbox.empty() && m_inbox.capacity() < m_spec.receive_buffer) m_inbox.reserve(m_spec.receive_buffer);
    m_inbox.append(data, size);
    waker = std::move(m_body_waker);
  }
  wake(waker);
  return true;
}

void Transfer::finish(std::optional<xstd::Error> error) {
  io_runtime::Job head_waker, body_waker, upload_waker;
  {
    std::lock_guard lock(m_mutex);
    if (m_finished) return;
    m_finished = true;
    // The outcome goes where the reader looks next: to the head if none was delivered, otherwise
    // to the body. Success without a head counts as an error too.
    if (!m_head && !m_head_taken) {
      m_head = error ? xstd::Result<ResponseHead>(std::move(*error))
                     : xstd::Result<ResponseHead>(xstd::error("Request error, the response ended before its head"));
    } else if (error) {
      m_body_error = std::move(*error);
    } else {
      m_ended = true;
    }
    head_waker = std::move(m_head_waker);
    body_waker = std::move(m_body_waker);
    upload_waker = std::move(m_upload_waker);
  }
  wake(head_waker);
  wake(body_waker);
  wake(upload_waker);
}

std::variant<std::size_t, std::monostate, xstd::Error> Transfer::take_upload(char* dest, std::size_t size) {
  io_runtime::Job waker;
  std::variant<std::size_t, std::monostate, xstd::Error> out = std::monostate{};
  {
    std::lock_guard lock(m_mutex);
    // The reader's error overtakes chunks still queued.
    if (m_upload_error) return *m_upload_error;
    if (!m_upload.empty()) {
      const std::string& front = m_upload.front();
      // One call copies from one chunk only. A 10-byte chunk read with size 4 yields 4, 4 and 2,
      // and then leaves the queue.
      std::size_t n = std::min(size, front.size() - m_upload_offset);
      std::memcpy(dest, front.data() + m_upload_offset, n);
      m_upload_offset += n;
      if (m_upload_offset == front.size()) {
        m_upload.pop_front();
        m_upload_offset = 0;
        // Only a removed chunk makes room, so a partial read wakes nobody.
        waker = std::move(m_upload_waker);
      }
      out = n;
    } else if (m_upload_ended) {
      out = std::size_t { 0 };
    } else {
      // Set under the same lock as the empty check, so a chunk offered right after finds the flag
      // and resumes.
      m_send_paused = true;
    }
  }
  wake(waker);
  return out;
}

int Transfer::wanted_pause_bits() const {
  std::lock_guard lock(m_mutex);
  // curl sets both directions in one call, so resuming one must repeat the other's bit.
  return (m_recv_paused ? CURLPAUSE_RECV : 0) | (m_send_paused ? CURLPAUSE_SEND : 0);
}

}  // namespace default_http_client
