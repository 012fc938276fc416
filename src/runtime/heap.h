// The data heap: one arena of at most 64 KB that holds every record and
// every text of a run. Blocks are named by 16-bit offsets (Ref), 0 meaning
// "none": the heap's own bookkeeping occupies its first bytes, so no block
// ever starts there. The arena never moves, so a Ref can be turned into a
// pointer once and the pointer kept for as long as the block lives.
#pragma once
#include <cstddef>
#include <cstdint>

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

/// A block of at least `size` bytes for a record that lives until the end
/// of the run; 0 when the heap is full.
Ref heap_alloc_record(size_t size);
/// A block of at least `size` bytes for a text; 0 when the heap is full.
Ref heap_alloc_text(size_t size);
/// Resizes a text block, in place when possible; the contents up to the
/// smaller of the two sizes are kept. 0 when the heap is full (the old block
/// is then left as it was).
Ref heap_resize_text(Ref block, size_t size);
/// Gives a text block back; its space is reused by later requests.
void heap_free_text(Ref block);
/// Gives a record back once nothing can refer to it any more.
void heap_free_record(Ref block);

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

/// Called when a request finds no free block of its size and no room at the
/// top, before neighbouring free blocks are merged: a part that keeps blocks
/// back for reuse gives them up here.
inline void (*heap_short_hook)() = nullptr;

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
