/*
 * Hands out memory by moving an offset through a list of chunks, and adds a chunk when the last
 * one cannot fit a request. Clearing ends the generation by lowering its shared flag, runs the
 * destructors and rewinds the chunks for reuse. Separately, a per-thread pointer names the current
 * element arena; scopes set and restore it, and without one the thread's own arena serves.
 */
#include "loom/arena/arena.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "loom/util/backtrace.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom::arena {

namespace detail {
void invalid_access(const ValidFlag* flag) {
  std::string text = "Invalid access detected. Stacktrace:\n" + Backtrace::capture().resolve() + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed by hand because abort() need not flush buffered output.
  std::fflush(stdout);
  if (!flag || !flag->valid) xstd::panic("attempted to dereference an ArenaRef after its Arena was cleared");
  std::abort();
}
}  // namespace detail

namespace {
unsigned char* new_chunk(std::size_t size) { return static_cast<unsigned char*>(::operator new(size)); }
}  // namespace

Arena::Arena(std::size_t chunk_size) : m_valid(new detail::ValidFlag()), m_chunk_size(chunk_size) {
  unsigned char* start = new_chunk(chunk_size);
  m_chunks.push_back({start, start + chunk_size, start});
}

Arena::~Arena() {
  // The destructors need the chunk memory, so they run before it is freed. Handles that outlive
  // the arena keep the lowered flag alive through their own shares.
  clear();
  for (auto& chunk : m_chunks) ::operator delete(chunk.start);
  detail::release(m_valid);
}

void* Arena::allocate(std::size_t size, std::size_t align) {
  auto try_fit = [&](Chunk& chunk) -> void* {
    auto address = reinterpret_cast<std::uintptr_t>(chunk.offset);
    // Rounds up to the alignment, which must be a power of two: address 13 with alignment 8 gives
    // 20 & ~7 = 16.
    auto aligned = (address + align - 1) & ~(std::uintptr_t(align) - 1);
    if (aligned + size > reinterpret_cast<std::uintptr_t>(chunk.end)) return nullptr;
    chunk.offset = reinterpret_cast<unsigned char*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
  };
  if (void* place = try_fit(m_chunks[m_current_chunk_index])) return place;
  // The rest of the chunk being left stays unused until the next clear(). The following chunk may
  // already exist from an earlier generation.
  ++m_current_chunk_index;
  if (m_current_chunk_index >= m_chunks.size()) {
    unsigned char* start = new_chunk(m_chunk_size);
    m_chunks.push_back({start, start + m_chunk_size, start});
    if (m_current_chunk_index != m_chunks.size() - 1) xstd::panic("arena chunk index out of step");
    XLOG_TRACE("loom::arena::arena", "increased element arena capacity to {}kb", capacity() / 1024);
  }
  // This chunk is empty, so a second failure means the request exceeds what one chunk can hold.
  if (void* place = try_fit(m_chunks[m_current_chunk_index])) return place;
  xstd::panic("Arena chunk_size of " + std::to_string(m_chunk_size) + " is too small to allocate " +
              std::to_string(size) + " bytes");
}

void Arena::clear() {
  // Lowered before the destructors run, so a destructor that dereferences a handle of this
  // generation stops the program.
  m_valid->valid = false;
  detail::release(m_valid);
  m_valid = new detail::ValidFlag();
  // Destructors may allocate anew: they run over the list taken out, while
  // new values go to the list dropped by the last clear, so both keep their
  // storage from frame to frame.
  std::vector<Element> elements = std::move(m_elements);
  m_elements = std::move(m_spare);
  m_elements.clear();
  for (auto& element : elements) element.drop(element.value);
  elements.clear();
  m_spare = std::move(elements);
  // Chunks past the current index were not used in this generation and need no rewinding.
  for (std::size_t i = 0; i <= m_current_chunk_index && i < m_chunks.size(); ++i) m_chunks[i].offset = m_chunks[i].start;
  m_current_chunk_index = 0;
}

namespace {
thread_local Arena* t_current_element_arena = nullptr;
}

Arena& element_arena_local() {
  thread_local Arena local;
  return local;
}

Arena& current_element_arena() {
  return t_current_element_arena ? *t_current_element_arena : element_arena_local();
}

ElementArenaScope::ElementArenaScope(Arena& arena) : m_saved(t_current_element_arena) {
  t_current_element_arena = &arena;
}

// Restoring the saved pointer lets scopes nest, provided they end in reverse order.
ElementArenaScope::~ElementArenaScope() { t_current_element_arena = m_saved; }

}  // namespace loom::arena
