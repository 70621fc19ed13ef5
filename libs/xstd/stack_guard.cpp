#include "xstd/stack_guard.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xstd/panic.h"
#include "xstd/sanitizers.h"

#if XSTD_ASAN
#include <sanitizer/common_interface_defs.h>
#define XSTD_ASAN_FIBERS 1
#endif

namespace xstd {
namespace {

// Lowest usable address of the stack the thread runs on now; null when
// unknown.
thread_local const char* t_stack_low = nullptr;
thread_local bool t_stack_probed = false;

void probe_thread_stack() {
  t_stack_probed = true;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* addr = nullptr;
  size_t size = 0;
  size_t guard = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr) {
    pthread_attr_getguardsize(&attr, &guard);
    t_stack_low = static_cast<const char*>(addr) + guard;
  }
  pthread_attr_destroy(&attr);
}

struct Switch {
  void (*call)(void*);
  void* context;
  ucontext_t caller {};
  ucontext_t callee {};
#ifdef XSTD_ASAN_FIBERS
  const void* caller_bottom { nullptr };
  size_t caller_size { 0 };
#endif
};

void segment_entry(unsigned low, unsigned high) {
  auto* sw = reinterpret_cast<Switch*>((static_cast<uintptr_t>(high) << 32) | static_cast<uintptr_t>(low));
#ifdef XSTD_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(nullptr, &sw->caller_bottom, &sw->caller_size);
#endif
  sw->call(sw->context);
#ifdef XSTD_ASAN_FIBERS
  // NOTE: a null save slot tells the sanitizer this segment is finished.
  __sanitizer_start_switch_fiber(nullptr, sw->caller_bottom, sw->caller_size);
#endif
  // Returning resumes `caller` through uc_link.
}

// Segments are kept for reuse by the thread (a few), so that deep work done
// again does not fault fresh pages in every time.
struct Segment {
  void* mapping { nullptr };
  size_t size { 0 };
};

class SegmentPool {
 public:
  ~SegmentPool() {
    for (const Segment& s : m_free) munmap(s.mapping, s.size);
  }
  Segment take(size_t size) {
    for (size_t i = 0; i < m_free.size(); ++i) {
      if (m_free[i].size == size) {
        Segment s = m_free[i];
        m_free.erase(m_free.begin() + static_cast<std::ptrdiff_t>(i));
        return s;
      }
    }
    void* mem = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                     -1, 0);
    if (mem == MAP_FAILED) xstd::panic("stack guard: cannot map a stack segment");
    return { mem, size };
  }
  void give(Segment s) {
    if (m_free.size() < kKept) {
      m_free.push_back(s);
    } else {
      munmap(s.mapping, s.size);
    }
  }

 private:
  static constexpr size_t kKept = 8;
  std::vector<Segment> m_free {};
};

thread_local SegmentPool t_segments;

}  // namespace

bool stack_is_low(size_t reserve) {
  if (!t_stack_probed) probe_thread_stack();
  if (t_stack_low == nullptr) return true;
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  if (here < t_stack_low) return true;
  return static_cast<size_t>(here - t_stack_low) < reserve;
}

namespace {

// Kept apart so that no local of the caller lives across getcontext and
// swapcontext, which return like setjmp does.
[[gnu::noinline]] void switch_to(Switch& sw, char* base, size_t size) {
  if (getcontext(&sw.callee) != 0) xstd::panic("stack guard: getcontext failed");
  sw.callee.uc_stack.ss_sp = base;
  sw.callee.uc_stack.ss_size = size;
  sw.callee.uc_link = &sw.caller;
  auto address = reinterpret_cast<uintptr_t>(&sw);
  makecontext(&sw.callee, reinterpret_cast<void (*)()>(&segment_entry), 2, static_cast<unsigned>(address & 0xffffffffu),
              static_cast<unsigned>(address >> 32));
  if (!t_stack_probed) probe_thread_stack();
  const char* saved_low = t_stack_low;
  t_stack_low = base;
#ifdef XSTD_ASAN_FIBERS
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, base, size);
#endif
  if (swapcontext(&sw.caller, &sw.callee) != 0) xstd::panic("stack guard: swapcontext failed");
#ifdef XSTD_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
  t_stack_low = saved_low;
}

}  // namespace

void run_on_new_stack(void (*call)(void*), void* context, size_t requested) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t size = (requested + page - 1) / page * page;
  Segment segment = t_segments.take(size + page);
  // A guard page at the low end turns an overflow into a fault, not a
  // silent overwrite.
  mprotect(segment.mapping, page, PROT_NONE);
  Switch sw { call, context };
  switch_to(sw, static_cast<char*>(segment.mapping) + page, size);
  t_segments.give(segment);
}

}  // namespace xstd
