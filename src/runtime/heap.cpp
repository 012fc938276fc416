#include "runtime/heap.h"

#include <cstdlib>
#include <cstring>

#include "runtime/fast_paths.h"
#include "runtime/limits.h"

namespace quib {
namespace {

// Every block starts with a 4-byte header; the payload that a Ref names
// follows it and is 4-byte aligned. Blocks are contiguous from kFirstBlock
// to `top`, so the whole heap can be walked header by header.
struct BlockHeader {
  uint16_t size;   // whole block in bytes, header included; a multiple of 4
  uint16_t state;  // kFree, kText or kRecord
};
constexpr uint16_t kFree = 0, kText = 1, kRecord = 2;
constexpr uint32_t kHeaderSize = sizeof(BlockHeader);
constexpr uint32_t kFirstBlock = 4;  // bytes 0..3 are bookkeeping: Ref 0 is never a block
constexpr uint32_t kMinBlock = 8;    // a free block keeps its list link in the payload
constexpr uint32_t kSmallLimit = 256;
constexpr uint32_t kSmallClasses = kSmallLimit / 4 + 1;

// Free blocks sit in lists by exact size (small ones) or in one list of
// larger ones. Freed neighbours are merged only when the heap would
// otherwise be full; per-record field texts are thus reused in O(1).
Ref small_free[kSmallClasses];
Ref large_free;
uint32_t top;    // offset of the first byte after the last block
uint32_t limit;  // logical size; grows on demand up to the ceiling
uint32_t in_use;

BlockHeader* header_of(uint32_t block_offset) {
  return reinterpret_cast<BlockHeader*>(heap_base + block_offset);
}
BlockHeader* header_of_ref(Ref payload) { return header_of(payload - kHeaderSize); }
// 16-bit sizes cannot say 65536; a block that large is never made.
uint32_t block_size(const BlockHeader* h) { return h->size; }
Ref& next_free(Ref payload) { return *reinterpret_cast<Ref*>(heap_base + payload); }

uint32_t needed_size(size_t payload) {
  uint32_t need = static_cast<uint32_t>((payload + kHeaderSize + 3) & ~size_t{3});
  return need < kMinBlock ? kMinBlock : need;
}

void push_free(uint32_t block_offset, uint32_t size) {
  BlockHeader* h = header_of(block_offset);
  h->size = static_cast<uint16_t>(size);
  h->state = kFree;
  Ref payload = static_cast<Ref>(block_offset + kHeaderSize);
  Ref& head = size < kSmallLimit ? small_free[size / 4] : large_free;
  next_free(payload) = head;
  head = payload;
}

// Splits the tail off a block that is larger than needed.
void trim(uint32_t block_offset, uint32_t need) {
  BlockHeader* h = header_of(block_offset);
  uint32_t size = block_size(h);
  if (size - need >= kMinBlock * 2) {
    h->size = static_cast<uint16_t>(need);
    push_free(block_offset + need, size - need);
  }
}

Ref take(uint32_t block_offset, uint16_t state, uint32_t need) {
  trim(block_offset, need);
  BlockHeader* h = header_of(block_offset);
  h->state = state;
  in_use += block_size(h);
  return static_cast<Ref>(block_offset + kHeaderSize);
}

// First fit over one list, unlinking the block found.
int64_t take_from_list(Ref& head, uint32_t need) {
  for (Ref* link = &head; *link; link = &next_free(*link)) {
    Ref payload = *link;
    if (block_size(header_of_ref(payload)) >= need) {
      *link = next_free(payload);
      return payload - kHeaderSize;
    }
  }
  return -1;
}

int64_t take_free(uint32_t need, bool any_larger) {
  if (need < kSmallLimit) {
    if (Ref payload = small_free[need / 4]) {
      small_free[need / 4] = next_free(payload);
      return payload - kHeaderSize;
    }
    if (any_larger) {
      for (uint32_t c = need / 4 + 1; c < kSmallClasses; ++c) {
        int64_t found = take_from_list(small_free[c], need);
        if (found >= 0) return found;
      }
    }
  }
  return take_from_list(large_free, need);
}

// Merges runs of free blocks and rebuilds the free lists; a free run at the
// end gives its space back to the bump area.
void coalesce() {
  std::memset(small_free, 0, sizeof small_free);
  large_free = 0;
  uint32_t pos = kFirstBlock;
  while (pos < top) {
    uint32_t size = block_size(header_of(pos));
    if (header_of(pos)->state != kFree) {
      pos += size;
      continue;
    }
    uint32_t end = pos + size;
    while (end < top && header_of(end)->state == kFree &&
           end - pos + block_size(header_of(end)) < 65536) {
      end += block_size(header_of(end));
    }
    if (end == top) {
      top = pos;
      break;
    }
    push_free(pos, end - pos);
    pos = end;
  }
}

int64_t bump(uint32_t need) {
  if (top + need > limit) {
    if (top + need > kHeapCeiling) return -1;
    uint32_t grown = limit * 2;
    limit = grown < top + need ? top + need : grown > kHeapCeiling ? kHeapCeiling : grown;
  }
  uint32_t block = top;
  top += need;
  BlockHeader* h = header_of(block);
  h->size = static_cast<uint16_t>(need);
  return block;
}

[[gnu::noinline]] Ref allocate_slowly(size_t size, uint16_t state) {
  if (!heap_base || size > kMaxHeapRequest) return 0;
  uint32_t need = needed_size(size);
  int64_t block = take_free(need, false);
  if (block < 0) block = bump(need);
  if (block < 0) {
    if (heap_short_hook) heap_short_hook();
    coalesce();
    block = take_free(need, true);
    if (block < 0) block = bump(need);
    if (block < 0) return 0;
  }
  return take(static_cast<uint32_t>(block), state, need);
}

// Most requests are small, and a block of their exact size waits in its
// list: that is the block allocate_slowly would take first, and it needs no
// trimming. A released heap has empty lists, so this never reads one.
inline Ref allocate(size_t size, uint16_t state) {
  if (kFastPaths && size < kSmallLimit) {
    const uint32_t need = needed_size(size);
    if (need < kSmallLimit) {
      if (const Ref payload = small_free[need / 4]) {
        small_free[need / 4] = next_free(payload);
        header_of_ref(payload)->state = state;
        in_use += need;
        return payload;
      }
    }
  }
  return allocate_slowly(size, state);
}

}  // namespace

bool heap_create(uint32_t initial_size) {
  if (initial_size < 1 || initial_size > kMaxHeapRequest) return false;
  // The whole ceiling is reserved at once so that the arena never moves;
  // `limit` is the heap's logical size.
  heap_base = static_cast<uint8_t*>(std::calloc(kHeapCeiling, 1));
  if (!heap_base) return false;
  ++heap_generation;
  std::memset(small_free, 0, sizeof small_free);
  large_free = 0;
  top = kFirstBlock;
  limit = initial_size < kFirstBlock ? kFirstBlock : initial_size;
  in_use = 0;
  return true;
}

bool heap_release() {
  std::free(heap_base);
  heap_base = nullptr;
  std::memset(small_free, 0, sizeof small_free);
  large_free = 0;
  return true;
}

bool heap_exists() { return heap_base != nullptr; }

Ref heap_alloc_record(size_t size) {
  Ref r = allocate(size, kRecord);
  if (r) std::memset(heap_base + r, 0, size);
  return r;
}

Ref heap_alloc_text(size_t size) { return allocate(size, kText); }

Ref heap_resize_text(Ref block, size_t size) {
  if (!block) return heap_alloc_text(size);
  if (size > kMaxHeapRequest) return 0;
  uint32_t offset = block - kHeaderSize;
  BlockHeader* h = header_of(offset);
  uint32_t have = block_size(h);
  uint32_t need = needed_size(size);
  if (need <= have) {
    in_use -= have;
    trim(offset, need);
    in_use += block_size(h);
    return block;
  }
  // The last block can grow into the bump area.
  if (offset + have == top && offset + need <= kHeapCeiling) {
    if (offset + need > limit) {
      uint32_t grown = limit * 2;
      limit = grown < offset + need ? offset + need : grown > kHeapCeiling ? kHeapCeiling : grown;
    }
    top = offset + need;
    in_use += need - have;
    h->size = static_cast<uint16_t>(need);
    return block;
  }
  Ref moved = heap_alloc_text(size);
  if (!moved) return 0;
  std::memmove(heap_base + moved, heap_base + block, have - kHeaderSize);
  heap_free_text(block);
  return moved;
}

void heap_free_text(Ref block) {
  if (!block) return;
  uint32_t offset = block - kHeaderSize;
  in_use -= block_size(header_of(offset));
  push_free(offset, block_size(header_of(offset)));
}

void heap_free_record(Ref block) { heap_free_text(block); }

uint32_t heap_size() { return limit; }
uint32_t heap_bytes_in_use() { return in_use; }

}  // namespace quib
