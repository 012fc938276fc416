#include "runtime/heap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/fast_paths.h"
#include "runtime/limits.h"

namespace quib {
namespace {

using namespace heap_detail;

// The header of a block, as heap_detail's size_word and state_word read it.
// Blocks are contiguous from kFirstBlock to `top`, so the whole heap can be
// walked header by header.
struct BlockHeader {
  uint16_t size;   // whole block in bytes, header included; a multiple of 4
  uint16_t state;  // kFree, kText or kRecord (the high byte of a text's: its user's marks)
};
static_assert(sizeof(BlockHeader) == kHeaderSize);
constexpr uint32_t kFirstBlock = 4;  // bytes 0..3 are bookkeeping: Ref 0 is never a block

// Freed neighbours are merged only when the heap would otherwise be full;
// per-record field texts are thus reused in O(1).
uint32_t top;    // offset of the first byte after the last block
uint32_t limit;  // logical size; grows on demand up to the ceiling

BlockHeader* header_of(uint32_t block_offset) {
  return reinterpret_cast<BlockHeader*>(heap_base + block_offset);
}
BlockHeader* header_of_ref(Ref payload) { return header_of(payload - kHeaderSize); }
// 16-bit sizes cannot say 65536; a block that large is never made.
uint32_t block_size(const BlockHeader* h) { return h->size; }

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
  if (state == kRecord && block_size(h) != need) loose_records = true;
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

// The hooks of add_heap_short_hook.
std::vector<void (*)()> short_hooks;

}  // namespace

void add_heap_short_hook(void (*hook)()) {
  for (void (*added)() : short_hooks) {
    if (added == hook) return;
  }
  short_hooks.push_back(hook);
}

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
  loose_records = false;
  return true;
}

Ref heap_detail::allocate_slowly(size_t size, uint16_t state) {
  if (!heap_base || size > kMaxHeapRequest) return 0;
  uint32_t need = needed_size(size);
  int64_t block = take_free(need, false);
  if (block < 0) block = bump(need);
  if (block < 0) {
    for (void (*hook)() : short_hooks) hook();
    coalesce();
    block = take_free(need, true);
    if (block < 0) block = bump(need);
    if (block < 0) return 0;
  }
  return take(static_cast<uint32_t>(block), state, need);
}

bool heap_release() {
  std::free(heap_base);
  heap_base = nullptr;
  std::memset(small_free, 0, sizeof small_free);
  large_free = 0;
  return true;
}

bool heap_exists() { return heap_base != nullptr; }

namespace {

// Shrinks a block in place to `need` bytes (at most its size).
void shrink_in_place(Ref block, uint32_t need) {
  const uint32_t offset = block - kHeaderSize;
  in_use -= block_size(header_of(offset));
  trim(offset, need);
  in_use += block_size(header_of(offset));
}

// The block that resizing `block` to `size` bytes gives: the block itself,
// shrunk or grown into the bump area, or a new one, and then `moved` says
// that the old block is still taken, for the caller to free once its bytes
// have been read. 0 when the heap is full.
Ref resized_block(Ref block, size_t size, bool& moved) {
  moved = false;
  if (!block) return heap_alloc_text(size);
  if (size > kMaxHeapRequest) return 0;
  const uint32_t offset = block - kHeaderSize;
  BlockHeader* h = header_of(offset);
  const uint32_t have = block_size(h);
  const uint32_t need = needed_size(size);
  if (need <= have) {
    shrink_in_place(block, need);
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
  const Ref fresh = heap_alloc_text(size);
  moved = fresh != 0;
  return fresh;
}

}  // namespace

Ref heap_resize_text(Ref block, size_t size) {
  const uint32_t have = block ? size_word(block) : 0;
  bool moved;
  const Ref r = resized_block(block, size, moved);
  if (moved) {
    std::memmove(heap_base + r, heap_base + block, have - kHeaderSize);
    heap_free_text(block);
  }
  return r;
}

Ref heap_resize_text_to(Ref block, const char* text, size_t length) {
  const size_t size = length + 1;
  if (block && size <= kMaxHeapRequest) {
    const uint32_t need = needed_size(size);
    if (need <= size_word(block)) {
      // The bytes first: the tail that the shrinking frees may hold them.
      char* dest = text_at(block);
      std::memmove(dest, text, length);
      dest[length] = '\0';
      shrink_in_place(block, need);
      return block;
    }
  }
  const uint32_t had = block ? size_word(block) - kHeaderSize : 0;
  bool moved;
  const Ref r = resized_block(block, size, moved);
  if (!r) return 0;
  // A block that moved is freed only now, so a text in it is still whole.
  char* dest = text_at(r);
  std::memmove(dest, text, length);
  dest[length] = '\0';
  if (moved) {
    // The moved block holds what the old one held past the text, as
    // heap_resize_text's copy would leave it.
    if (size < had) std::memcpy(dest + size, text_at(block) + size, had - size);
    heap_free_text(block);
  }
  return r;
}

void heap_free_text(Ref block) { heap_free_block(block); }

uint32_t heap_size() { return limit; }
uint32_t heap_bytes_in_use() { return in_use; }

}  // namespace quib
