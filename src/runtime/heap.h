// The data heap: one arena of at most 64 KB that holds every record and
// every text of a run. Blocks are named by 16-bit offsets (Ref), 0 meaning
// "none": the heap's own bookkeeping occupies its first bytes, so no block
// ever starts there. The arena never moves, so a Ref can be turned into a
// pointer once and the pointer kept for as long as the block lives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/fast_paths.h"

namespace quib {

using Ref = uint16_t;

/// Base address of the arena; null until heap_create.
inline uint8_t* heap_base = nullptr;
/// How many heaps have been created: a cache that holds Refs of one heap
/// tells by this that a new heap has replaced it.
inline uint32_t heap_generation = 0;

/// Creates the heap with `initial_size` bytes (1 to 65512). False when the
/// size is outside that range or no memory can be had.
bool heap_create(uint32_t initial_size);
/// Releases the heap; false if the release failed.
bool heap_release();
bool heap_exists();

namespace heap_detail {
// Every block starts with a 4-byte header (its size, then its state); the
// payload that a Ref names follows it and is 4-byte aligned. Free blocks
// below kSmallLimit bytes sit in lists by exact size, larger ones in one
// list. The lists, the byte count and the request path beyond the common
// case live in heap.cpp; they are here so that the common requests and
// every release are inline.
inline constexpr uint32_t kHeaderSize = 4;
inline constexpr uint32_t kMinBlock = 8;  // a free block keeps its list link in the payload
inline constexpr uint32_t kSmallLimit = 256;
inline constexpr uint32_t kSmallClasses = kSmallLimit / 4 + 1;
inline constexpr uint16_t kFree = 0, kText = 1, kRecord = 2;
inline Ref small_free[kSmallClasses];
inline Ref large_free;
inline uint32_t in_use;
/// Whether a record has been given a block larger than it needs, cut from a
/// free block with too little left over to split off (which happens only
/// once free blocks of other sizes are searched); until then every record's
/// block has its exact size. Cleared by heap_create.
inline bool loose_records;

/// The bytes a block for `payload` bytes spans, header included.
constexpr uint32_t needed_size(size_t payload) {
  const auto need = static_cast<uint32_t>((payload + kHeaderSize + 3) & ~size_t{3});
  return need < kMinBlock ? kMinBlock : need;
}
inline uint16_t& size_word(Ref payload) {
  return *reinterpret_cast<uint16_t*>(heap_base + payload - kHeaderSize);
}
inline uint16_t& state_word(Ref payload) {
  return *reinterpret_cast<uint16_t*>(heap_base + payload - kHeaderSize + 2);
}
inline Ref& next_free(Ref payload) { return *reinterpret_cast<Ref*>(heap_base + payload); }

/// Every request that the exact-size list below cannot serve.
[[gnu::noinline]] Ref allocate_slowly(size_t size, uint16_t state);

// Most requests are small, and a block of their exact size waits in its
// list: that is the block allocate_slowly would take first, and it needs no
// trimming. A released heap has empty lists, so this never reads one.
[[gnu::always_inline]] inline Ref allocate(size_t size, uint16_t state) {
  if (kFastPaths && size < kSmallLimit) {
    const uint32_t need = needed_size(size);
    if (need < kSmallLimit) {
      if (const Ref payload = small_free[need / 4]) {
        small_free[need / 4] = next_free(payload);
        state_word(payload) = state;
        in_use += need;
        return payload;
      }
    }
  }
  return allocate_slowly(size, state);
}
}  // namespace heap_detail

/// A block of at least `size` bytes for a record that lives until the end
/// of the run, its bytes cleared; 0 when the heap is full.
inline Ref heap_alloc_record(size_t size) {
  const Ref r = heap_detail::allocate(size, heap_detail::kRecord);
  if (r) std::memset(heap_base + r, 0, size);
  return r;
}
/// A block of at least `size` bytes for a text; 0 when the heap is full.
inline Ref heap_alloc_text(size_t size) { return heap_detail::allocate(size, heap_detail::kText); }
/// Resizes a text block, in place when possible; the contents up to the
/// smaller of the two sizes are kept. 0 when the heap is full (the old block
/// is then left as it was).
Ref heap_resize_text(Ref block, size_t size);
/// What heap_resize_text(block, length + 1) and then a copy of `text` (its
/// `length` bytes and a terminator) to the block's start leave, every byte
/// of the heap alike; the text may lie in the old block. 0 when the heap is
/// full (the old block is then left as it was).
Ref heap_resize_text_to(Ref block, const char* text, size_t length);
/// Gives a block back; its space is reused by later requests (first by a
/// request of its exact size, since the list is last in, first out).
/// Inline for the loops that give back many blocks at once.
[[gnu::always_inline]] inline void heap_free_block(Ref block) {
  using namespace heap_detail;
  if (!block) return;
  const uint32_t size = size_word(block);
  in_use -= size;
  state_word(block) = kFree;
  Ref& head = size < kSmallLimit ? small_free[size / 4] : large_free;
  next_free(block) = head;
  head = block;
}
/// Gives a text block back, as heap_free_block.
void heap_free_text(Ref block);
/// Gives a record back once nothing can refer to it any more.
inline void heap_free_record(Ref block) { heap_free_text(block); }

/// How many bytes a text block can hold without being resized.
inline size_t heap_text_capacity(Ref block) {
  // The block's size sits in the first half of its 4-byte header.
  return *reinterpret_cast<const uint16_t*>(heap_base + block - 4) - 4u;
}

/// The high byte of a text block's state word, free for its user: the VALUE
/// layer keeps there what it has learned about the block's bytes. A new
/// block's marks are 0; the heap never reads them.
inline uint16_t& heap_text_marks(Ref block) {
  return *reinterpret_cast<uint16_t*>(heap_base + block - 2);
}

/// Adds a hook that is called when a request finds no free block of its size
/// and no room at the top, before neighbouring free blocks are merged: a
/// part that keeps blocks back for reuse gives them up there. The hooks run
/// in the order they were first added; adding one again changes nothing.
void add_heap_short_hook(void (*hook)());

/// Bytes the heap currently spans (its logical size), and the bytes in use.
uint32_t heap_size();
uint32_t heap_bytes_in_use();

template <class T>
inline T* deref(Ref r) {
  return r ? reinterpret_cast<T*>(heap_base + r) : nullptr;
}
inline Ref ref_of(const void* p) {
  return p ? static_cast<Ref>(static_cast<const uint8_t*>(p) - heap_base) : 0;
}
inline char* text_at(Ref r) { return reinterpret_cast<char*>(heap_base + r); }

}  // namespace quib
