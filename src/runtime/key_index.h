// An index from key text to element for a large array: open addressing
// over a power-of-two table of (hash, length, element) slots, the key texts
// themselves staying in the elements. Keys are unique within an array and
// never change, so a lookup finds exactly the element a walk of the list
// would find.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/layout.h"
#include "runtime/value.h"

namespace quib {

/// Whether the `n` bytes at `a` and at `b` are the same. Short ranges are
/// compared as two overlapping words from their two ends, reading only
/// their own bytes.
inline bool same_bytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n >= 4) {
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

class KeyIndex {
 public:
  /// A VALUE's text with its length and hash.
  struct Key {
    const char* text;
    size_t length;
    uint32_t hash;
  };

  /// The text of `v` (the empty text when it has none), measured and hashed
  /// in one pass over the words of its block: the hash mixes the text's
  /// full words, then its last partial word padded with zeros, then its
  /// length. Only the block's own bytes are read; a block without a
  /// terminator (never made) is read byte by byte to the end of the text.
  [[gnu::always_inline]] static Key measure(const Value* v) {
    const char* text = text_of(v);
    uint64_t h = 0x9E3779B97F4A7C15u;
    const auto mix = [&h](uint64_t word) {
      h = (h ^ word) * 0xFF51AFD7ED558CCDu;
      h ^= h >> 32;
    };
    const auto done = [&h, text](size_t length) {
      h = (h ^ length) * 0xFF51AFD7ED558CCDu;
      return Key{text, length, static_cast<uint32_t>(h ^ (h >> 29))};
    };
    if (!v->text) {
      mix(0);
      return done(0);
    }
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    // Capacities are multiples of 4: eight bytes a step, maybe four at the end.
    const size_t capacity = heap_text_capacity(v->text);
    size_t k = 0;
    for (; k + 8 <= capacity; k += 8) {
      uint64_t word;
      std::memcpy(&word, text + k, 8);
      if (const uint64_t zeros = (word - kOnes) & ~word & kHighs) {
        const int bits = __builtin_ctzll(zeros) & ~7;  // the terminator's bit offset
        mix(bits ? word & (~uint64_t{0} >> (64 - bits)) : 0);
        return done(k + static_cast<size_t>(bits / 8));
      }
      mix(word);
    }
    if (k + 4 <= capacity) {
      uint32_t word;
      std::memcpy(&word, text + k, 4);
      if (const uint32_t zeros = (word - 0x01010101u) & ~word & 0x80808080u) {
        const int bits = __builtin_ctz(zeros) & ~7;
        mix(bits ? word & (~uint32_t{0} >> (32 - bits)) : 0);
        return done(k + static_cast<size_t>(bits / 8));
      }
    }
    // No terminator in the block: the hash of the whole text, word by word.
    return measure_unbounded(text);
  }

  /// find(measure(v)), for the subscripts that need no call: a text in its
  /// block, not a due number text, ended within its first 16 bytes. The
  /// element found, or 0: then none is, or the text is of another kind, and
  /// measure and find tell which.
  [[gnu::always_inline]] Ref find_short(const Value* v) const {
    const Ref block = v->text;
    if (!block || (heap_text_marks(block) & value_marks::kNumberTextDue)) return 0;
    const char* text = text_at(block);
    uint64_t h = 0x9E3779B97F4A7C15u;
    const auto mix = [&h](uint64_t word) {
      h = (h ^ word) * 0xFF51AFD7ED558CCDu;
      h ^= h >> 32;
    };
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const size_t capacity = heap_text_capacity(block);
    size_t length = 0;
    bool ended = false;
    // As measure: eight bytes a step (two at most here), maybe four at the end.
    for (size_t k = 0; k < 16 && k + 8 <= capacity; k += 8) {
      uint64_t word;
      std::memcpy(&word, text + k, 8);
      if (const uint64_t zeros = (word - kOnes) & ~word & kHighs) {
        const int bits = __builtin_ctzll(zeros) & ~7;
        mix(bits ? word & (~uint64_t{0} >> (64 - bits)) : 0);
        length = k + static_cast<size_t>(bits / 8);
        ended = true;
        break;
      }
      mix(word);
      length = k + 8;
    }
    if (!ended) {
      const size_t k = length;
      if (k >= 16 || k + 4 > capacity) return 0;
      uint32_t word;
      std::memcpy(&word, text + k, 4);
      const uint32_t zeros = (word - 0x01010101u) & ~word & 0x80808080u;
      if (!zeros) return 0;
      const int bits = __builtin_ctz(zeros) & ~7;
      mix(bits ? word & (~uint32_t{0} >> (32 - bits)) : 0);
      length = k + static_cast<size_t>(bits / 8);
    }
    h = (h ^ length) * 0xFF51AFD7ED558CCDu;
    const auto hash = static_cast<uint32_t>(h ^ (h >> 29));
    if (slots_.empty()) return 0;
    const Slot* slots = slots_.data();
    for (size_t i = hash & mask(); slots[i].element; i = (i + 1) & mask()) {
      if (slots[i].hash == hash && slots[i].length == length) {
        const Value* key = deref<Value>(deref<Assoc>(slots[i].element)->key);
        // A key whose text is due would be written first: the long way.
        if (!key->text || (heap_text_marks(key->text) & value_marks::kNumberTextDue)) return 0;
        if (same_bytes(text_at(key->text), text, length)) return slots[i].element;
      }
    }
    return 0;
  }

  /// The element whose key is `key`, or 0.
  Ref find(const Key& key) const {
    const char* text = key.text;
    const size_t length = key.length;
    const uint32_t h = key.hash;
    if (slots_.empty()) return 0;
    const Slot* slots = slots_.data();
    for (size_t i = h & mask(); slots[i].element; i = (i + 1) & mask()) {
      if (slots[i].hash == h && slots[i].length == length &&
          same_bytes(key_text(slots[i].element), text, length)) {
        return slots[i].element;
      }
    }
    return 0;
  }

  /// Adds an element whose key is not in the index yet.
  void add(Ref element, const Key& key) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place({key.hash, element, static_cast<uint16_t>(key.length)});
    ++count_;
  }

  void clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  // measure for a text that runs past its block: the same hash, reading
  // each word's bytes one by one.
  [[gnu::noinline]] static Key measure_unbounded(const char* text) {
    uint64_t h = 0x9E3779B97F4A7C15u;
    size_t length = 0;
    for (;;) {
      uint64_t word = 0;
      int n = 0;
      while (n < 8 && text[length + n] != '\0') {
        word |= uint64_t{static_cast<unsigned char>(text[length + n])} << (8 * n);
        ++n;
      }
      h = (h ^ word) * 0xFF51AFD7ED558CCDu;
      h ^= h >> 32;
      length += static_cast<size_t>(n);
      if (n < 8) break;
    }
    h = (h ^ length) * 0xFF51AFD7ED558CCDu;
    return Key{text, length, static_cast<uint32_t>(h ^ (h >> 29))};
  }

  struct Slot {
    uint32_t hash = 0;
    Ref element = 0;  // 0: empty
    uint16_t length = 0;
  };

  static const char* key_text(Ref element) {
    return text_of(deref<Value>(deref<Assoc>(element)->key));
  }
  size_t mask() const { return slots_.size() - 1; }

  void place(Slot slot) {
    size_t i = slot.hash & mask();
    while (slots_[i].element) i = (i + 1) & mask();
    slots_[i] = slot;
  }

  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.element) place(s);
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace quib
