/*
 * Runs an X11 selection owner and reader on one thread with its own display connection. Callers
 * queue a Request under the lock, write a byte to the wake pipe and wait on `done`; the thread
 * takes requests one at a time and, between them, answers the events of other clients. A write
 * stores an offer and claims the selection, and SelectionRequest events are then answered from
 * that offer. A read takes the stored offer while the selection is owned here, else it converts
 * from the foreign owner and keeps dispatching unrelated events as it waits. After the constructor
 * starts the thread, it alone talks to the display until the destructor has joined it.
 */
#include "loom-linux/platform/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "loom-linux/platform/log_targets.h"
#include "loom-linux/platform/x11_errors.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {
using Clock = std::chrono::steady_clock;

// The errors of the last requests, an answer to a client already gone
// among them, come back while they are still dropped: XCloseDisplay would
// read them after, and Xlib's own handler ends the process on one.
void close_display(Display* display) {
  XSync(display, False);
  x11_errors::expect_errors_on(display, false);
  XCloseDisplay(display);
}

// One large transfer to another client, in progress. It holds its own copy of the bytes, so a
// later write that replaces the offer does not change data already half sent.
struct OutgoingIncr {
  Window requestor;
  Atom property;
  Atom type;
  std::vector<std::uint8_t> bytes;
  std::size_t offset { 0 };
  Clock::time_point deadline;
};
}  // namespace

// Shared by the callers and the clipboard thread. `stop`, `requests`, `owners` and each request's
// `finished` are guarded by `lock`; `offers` and `outgoing` are touched by the thread alone and
// need none.
struct X11Clipboard::State {
  Display* display { nullptr };
  Window window { 0 };
  // The CLIPBOARD and PRIMARY selections, by X11Selection.
  Atom selections[2] { None, None };
  Atom targets, incr, property, utf8, atom_pair;
  std::size_t chunk { 0 };
  std::chrono::milliseconds timeout;
  // Read end first, write end second. The thread polls the read end beside the X connection, so a
  // queued request interrupts its sleep.
  int wake[2] { -1, -1 };

  // The main thread's side.
  std::mutex lock;
  std::condition_variable done;
  bool stop { false };
  // Held by shared_ptr on both sides, so a caller that gives up waiting leaves the thread a valid
  // object to finish.
  struct Request {
    bool read { true };
    X11Selection which { X11Selection::Clipboard };
    loom::platform::ClipboardItem item;
    bool finished { false };
    // Written without the lock, before `finished` is set under it; the caller may look at it only
    // after seeing `finished`.
    std::optional<loom::platform::ClipboardItem> result;
  };
  std::deque<std::shared_ptr<Request>> requests;
  // A copy of the ownership state for callers, who must not query the display themselves.
  bool owners[2] { false, false };

  // The thread's own.
  ClipboardOffer offers[2];
  std::vector<OutgoingIncr> outgoing;

  Atom atom(std::string_view name) { return XInternAtom(display, std::string(name).c_str(), False); }
  std::string atom_name(Atom a) {
    char* name = XGetAtomName(display, a);
    if (!name) return {};
    std::string out(name);
    XFree(name);
    return out;
  }

  static std::size_t index(X11Selection which) { return static_cast<std::size_t>(which); }
  std::optional<std::size_t> index_of(Atom selection) const {
    for (std::size_t i = 0; i < 2; ++i) {
      if (selections[i] == selection) return i;
    }
    return std::nullopt;
  }

  // The pipe does not block. If it is full the write fails, which loses nothing: the bytes already
  // in it wake the thread.
  void wake_thread() {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(wake[1], &byte, 1);
  }

  // ---- Serving other clients

  void serve(const XSelectionRequestEvent& request) {
    XSelectionEvent reply {};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // None in the reply means refused. It stays so for an unknown selection, an empty offer or a
    // target not offered, and the requestor still gets its answer.
    reply.property = None;
    // Old clients may leave the property out; the convention is then to use the target's atom as
    // the property name.
    const Atom property = request.property == None ? request.target : request.property;
    const auto which = index_of(request.selection);
    if (which && !offers[*which].targets.empty()) {
      const ClipboardOffer& offer = offers[*which];
      if (request.target == targets) {
        // TARGETS is answered with the list of what can be asked for, itself included. The format
        // 32 data is an array of longs, which Atom matches, and the length counts items, not
        // bytes.
        std::vector<Atom> list {targets};
        for (const auto& [name, bytes] : offer.targets) list.push_back(atom(name));
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.property = property;
      } else {
        const std::string name = atom_name(request.target);
        for (const auto& [target, bytes] : offer.targets) {
          if (target != name) continue;
          if (bytes.size() > chunk) {
            // Too large for one request: announce INCR and send chunks as
            // the requestor deletes each one.
            const long size = static_cast<long>(bytes.size());
            // Selected before the property is written, so the requestor's first delete cannot be
            // missed. The mask belongs to this connection only and leaves the requestor's own
            // event selection alone.
            XSelectInput(display, request.requestor, PropertyChangeMask);
            XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            // The deadline covers the whole transfer and is not extended by progress: with the
            // default timeout of 2 s it is 10 s from here.
            outgoing.push_back({request.requestor, property, request.target, bytes, 0, Clock::now() + timeout * 5});
          } else {
            XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace, bytes.data(),
                            static_cast<int>(bytes.size()));
          }
          reply.property = property;
          break;
        }
      }
    }
    // Sent after the property is stored, since the requestor reads the property as soon as this
    // event arrives.
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
  }

  // Sends the next chunk each time the requestor deletes the last one. With a chunk of 262144, an
  // offer of 600000 bytes goes out as 262144, 262144 and 75712, and the delete after that gives n
  // == 0.
  void continue_incr(const XPropertyEvent& event) {
    if (event.state != PropertyDelete) return;
    for (auto it = outgoing.begin(); it != outgoing.end(); ++it) {
      if (it->requestor != event.window || it->property != event.atom) continue;
      const std::size_t n = std::min(chunk, it->bytes.size() - it->offset);
      XChangeProperty(display, it->requestor, it->property, it->type, 8, PropModeReplace,
                      it->bytes.data() + it->offset, static_cast<int>(n));
      it->offset += n;
      if (n == 0) {
        // The zero-length chunk ends the transfer.
        XSelectInput(display, it->requestor, NoEventMask);
        outgoing.erase(it);
      }
      XFlush(display);
      return;
    }
  }

  // Without this, a requestor that stops deleting chunks would keep its copy of the data here for
  // good.
  void expire_outgoing() {
    const auto now = Clock::now();
    std::erase_if(outgoing, [&](const OutgoingIncr& o) {
      if (now < o.deadline) return false;
      XLOG_WARN(kClipboardLog, "a clipboard transfer was abandoned by its reader");
      return true;
    });
  }

  // Every event that is not part of a read in progress.
  void dispatch(XEvent& event) {
    switch (event.type) {
      case SelectionRequest: serve(event.xselectionrequest); break;
      case SelectionClear:
        // Another client took the selection. The offer is the thread's own and is dropped without
        // the lock; `owners` is read by callers and needs it.
        if (const auto which = index_of(event.xselectionclear.selection)) {
          offers[*which] = {};
          std::lock_guard guard(lock);
          owners[*which] = false;
        }
        break;
      case PropertyNotify:
        // Property changes on our own window belong to our reads, which pick them out in
        // `wait_for`; those on other windows are requestors taking chunks.
        if (event.xproperty.window != window) continue_incr(event.xproperty);
        break;
      default: break;
    }
  }

  // Waits for the next event that `match` takes, handling all others;
  // false at the deadline.
  template <class Match>
  bool wait_for(XEvent& out, Clock::time_point deadline, Match match) {
    for (;;) {
      // Xlib may already have read events off the socket into its queue, where poll cannot see
      // them, so the queue is drained before sleeping. XPending also flushes requests still
      // buffered.
      while (XPending(display) > 0) {
        XNextEvent(display, &out);
        if (match(out)) return true;
        dispatch(out);
      }
      // Truncated to whole milliseconds, so less than 1 ms left counts as expired.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd fd {ConnectionNumber(display), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left));
    }
  }

  // ---- Reading from another owner

  std::optional<std::vector<std::uint8_t>> read_property(Atom& type, int& format) {
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units: all of it in one call.
    if (XGetWindowProperty(display, window, property, 0, 0x1FFFFFFF, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) != Success) {
      return std::nullopt;
    }
    // Format 32 items come as longs.
    const std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? 2 : 1;
    std::vector<std::uint8_t> out;
    if (data) {
      out.assign(data, data + items * unit);
      XFree(data);
    }
    // In an INCR transfer this delete is the signal for the owner to send the next chunk, so the
    // value must be copied out first.
    XDeleteProperty(display, window, property);
    XFlush(display);
    return out;
  }

  // Asks the selection's owner for one target and returns its bytes; none on refusal, failure or a
  // passed deadline. The caller sets the deadline, so several conversions can share one.
  std::optional<std::vector<std::uint8_t>> convert(Atom selection, Atom target, Clock::time_point deadline) {
    // Removes what an earlier, abandoned conversion may have left, so it is not taken for this
    // answer.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, selection, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    if (!wait_for(event, deadline, [&](const XEvent& e) {
          return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == selection;
        })) {
      XLOG_WARN(kClipboardLog, "the clipboard's owner did not answer in time");
      return std::nullopt;
    }
    // The owner answered but cannot give this target.
    if (event.xselection.property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    auto first = read_property(type, format);
    // The type decides: ordinary data is complete already. For INCR the value just read was only
    // the announcement, and deleting it in `read_property` started the transfer.
    if (!first || type != incr) return first;
    // INCR: each chunk arrives as a new value of the property, which we
    // delete to ask for the next; an empty chunk ends it.
    std::vector<std::uint8_t> whole;
    for (;;) {
      // The new-value event of the announcement itself came before the SelectionNotify, so the
      // first wait has already passed it to `dispatch`, which ignores it. What matches here is a
      // real chunk.
      if (!wait_for(event, deadline, [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
                   e.xproperty.state == PropertyNewValue;
          })) {
        XLOG_WARN(kClipboardLog, "the clipboard's owner stopped in the middle of a transfer");
        return std::nullopt;
      }
      auto part = read_property(type, format);
      if (!part) return std::nullopt;
      if (part->empty()) return whole;
      whole.insert(whole.end(), part->begin(), part->end());
    }
  }

  std::optional<loom::platform::ClipboardItem> read_foreign(X11Selection which) {
    const Atom selection = selections[index(which)];
    if (XGetSelectionOwner(display, selection) == None) return std::nullopt;
    // One deadline for the target list and every fetch after it, so an owner slow on each target
    // cannot multiply the wait.
    const auto deadline = Clock::now() + timeout;
    auto list = convert(selection, targets, deadline);
    if (!list) return std::nullopt;
    std::vector<std::string> names;
    // Steps by the size of long, as `read_property` stored the atoms, and ignores an incomplete
    // tail. memcpy avoids reading a long out of a byte buffer through a cast pointer.
    for (std::size_t i = 0; i + sizeof(long) <= list->size(); i += sizeof(long)) {
      long value = 0;
      std::memcpy(&value, list->data() + i, sizeof value);
      names.push_back(atom_name(static_cast<Atom>(value)));
    }
    return item_from_targets(names, [&](std::string_view name) { return convert(selection, atom(name), deadline); });
  }

  // Answers from the stored offer with no round trip to the server, and through the same
  // `item_from_targets` as a foreign read, so both prefer the same kinds of data.
  std::optional<loom::platform::ClipboardItem> read_own(X11Selection which) {
    const ClipboardOffer& offer = offers[index(which)];
    std::vector<std::string> names;
    for (const auto& [name, bytes] : offer.targets) names.push_back(name);
    return item_from_targets(names, [&](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
      for (const auto& [target, bytes] : offer.targets) {
        if (target == name) return bytes;
      }
      return std::nullopt;
    });
  }

  void write(const loom::platform::ClipboardItem& item, X11Selection which) {
    const Atom selection = selections[index(which)];
    ClipboardOffer& offer = offers[index(which)];
    // Replaced before the selection is claimed, so the first request after the claim finds the new
    // data.
    offer = offer_of(item);
    if (offer.targets.empty()) {
      // Nothing to offer (an empty item or a file list): give the selection up.
      if (XGetSelectionOwner(display, selection) == window) XSetSelectionOwner(display, selection, None, CurrentTime);
      std::lock_guard guard(lock);
      owners[index(which)] = false;
      XFlush(display);
      return;
    }
    XSetSelectionOwner(display, selection, window, CurrentTime);
    // Claiming a selection returns no result, so the server is asked who owns it now.
    const bool owned = XGetSelectionOwner(display, selection) == window;
    if (!owned) XLOG_ERROR(kClipboardLog, "Failed to open clipboard: another client kept the selection");
    std::lock_guard guard(lock);
    owners[index(which)] = owned;
  }

  // The thread's loop: one queued request per pass, then pending X events, then sleep. `stop` is
  // checked first, so requests still queued at that point are not carried out.
  void run() {
    while (true) {
      std::shared_ptr<Request> request;
      {
        // Held only to take a request: serving one may last until the read deadline, and callers
        // must be able to queue and query meanwhile.
        std::lock_guard guard(lock);
        if (stop) break;
        if (!requests.empty()) {
          request = std::move(requests.front());
          requests.pop_front();
        }
      }
      if (request) {
        if (request->read) {
          bool own = false;
          {
            std::lock_guard guard(lock);
            own = owners[index(request->which)];
          }
          request->result = own ? read_own(request->which) : read_foreign(request->which);
        } else {
          write(request->item, request->which);
        }
        {
          std::lock_guard guard(lock);
          request->finished = true;
        }
        done.notify_all();
        // Looks for the next request before sleeping, since its wake byte may already be consumed.
        continue;
      }
      XEvent event;
      while (XPending(display) > 0) {
        XNextEvent(display, &event);
        dispatch(event);
      }
      expire_outgoing();
      // Sleeps without limit when no transfer is open, else at most 500 ms, so that
      // `expire_outgoing` runs even if the requestor sends nothing more.
      pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
      ::poll(fds, 2, outgoing.empty() ? -1 : 500);
      if (fds[1].revents & POLLIN) {
        char buffer[64];
        // Empties the pipe until the nonblocking read fails. A request is queued before its byte
        // is written, so the check at the top of the loop finds any whose byte is swallowed here.
        while (::read(wake[0], buffer, sizeof buffer) > 0) {
        }
      }
    }
  }
};

xstd::Result<std::unique_ptr<X11Clipboard>> X11Clipboard::open(std::chrono::milliseconds read_timeout) {
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return xstd::error("no X display to reach the clipboard through");
  auto state = std::make_shared<State>();
  state->display = display;
  state->timeout = read_timeout;
  // Errors of a requestor that vanished mid-transfer are expected.
  x11_errors::install();
  x11_errors::expect_errors_on(display, true);
  state->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // Needed for incoming INCR chunks: without this mask no PropertyNotify arrives and such reads
  // would run to their deadline.
  XSelectInput(display, state->window, PropertyChangeMask);
  state->selections[State::index(X11Selection::Clipboard)] = state->atom("CLIPBOARD");
  state->selections[State::index(X11Selection::Primary)] = XA_PRIMARY;
  state->targets = state->atom("TARGETS");
  state->incr = state->atom("INCR");
  state->property = state->atom("QUORVEL_CLIPBOARD");
  state->utf8 = state->atom("UTF8_STRING");
  state->atom_pair = state->atom("ATOM_PAIR");
  // Zero means the server lacks the extension for big requests, and the plain limit applies.
  long max_request = XExtendedMaxRequestSize(display);
  if (max_request == 0) max_request = XMaxRequestSize(display);
  // Well below what one request may carry (its size counts 4-byte units).
  state->chunk = std::clamp<std::size_t>(static_cast<std::size_t>(max_request), 4096, 256 * 1024);
  if (::pipe2(state->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    close_display(display);
    return xstd::error("unable to create the clipboard thread's wake pipe");
  }
  return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(state)));
}

X11Clipboard::X11Clipboard(std::shared_ptr<State> state) : m_state(std::move(state)) {
  m_thread = std::thread([state = m_state] { state->run(); });
}

// The join must come before the window, connection and pipe are released, because the thread uses
// them until it returns. The wake byte is needed as it may be in a poll without a time limit.
X11Clipboard::~X11Clipboard() {
  {
    std::lock_guard guard(m_state->lock);
    m_state->stop = true;
  }
  m_state->wake_thread();
  m_thread.join();
  XDestroyWindow(m_state->display, m_state->window);
  close_display(m_state->display);
  ::close(m_state->wake[0]);
  ::close(m_state->wake[1]);
}

std::optional<loom::platform::ClipboardItem> X11Clipboard::read(X11Selection which) {
  auto request = std::make_shared<State::Request>();
  request->which = which;
  std::unique_lock lock(m_state->lock);
  m_state->requests.push_back(request);
  m_state->wake_thread();
  // The thread ends every read by its own deadline; this bound only guards
  // against a thread that is stuck.
  if (!m_state->done.wait_for(lock, m_state->timeout * 4, [&] { return request->finished; })) {
    XLOG_ERROR(kClipboardLog, "the clipboard thread did not answer");
    return std::nullopt;
  }
  return std::move(request->result);
}

void X11Clipboard::write(loom::platform::ClipboardItem item, X11Selection which) {
  auto request = std::make_shared<State::Request>();
  request->read = false;
  request->which = which;
  request->item = std::move(item);
  std::unique_lock lock(m_state->lock);
  m_state->requests.push_back(request);
  m_state->wake_thread();
  // Waiting lets a following `owns_selection` see the outcome. If the time runs out the request
  // stays queued and the thread can still carry it out.
  m_state->done.wait_for(lock, m_state->timeout, [&] { return request->finished; });
}

bool X11Clipboard::owns_selection(X11Selection which) {
  // The last state the thread recorded; another client's claim shows only once its SelectionClear
  // has been dispatched.
  std::lock_guard guard(m_state->lock);
  return m_state->owners[State::index(which)];
}

}  // namespace loom_linux::platform
