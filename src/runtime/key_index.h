// An index from key text to element for a large array: open addressing
// over a power-of-two table of (hash, element) pairs, the key texts
// themselves staying in the elements. Keys are unique within an array and
// never change, so a lookup finds exactly the element a walk of the list
// would find.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/layout.h"
#include "runtime/value.h"

namespace quib {

class KeyIndex {
 public:
  /// A hash of the text's bytes up to its terminator (FNV-1a).
  static uint32_t hash(const char* text) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
      h = (h ^ *p) * 16777619u;
    }
    return h;
  }

  /// The element whose key text is `text` (with hash `h`), or 0.
  Ref find(const char* text, uint32_t h) const {
    if (slots_.empty()) return 0;
    for (size_t i = h & mask(); slots_[i].element; i = (i + 1) & mask()) {
      if (slots_[i].hash == h && std::strcmp(key_text(slots_[i].element), text) == 0) {
        return slots_[i].element;
      }
    }
    return 0;
  }

  /// Adds an element whose key is not in the index yet.
  void add(Ref element, uint32_t h) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(element, h);
    ++count_;
  }

  void clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    Ref element = 0;  // 0: empty
  };

  static const char* key_text(Ref element) {
    return text_of(deref<Value>(deref<Assoc>(element)->key));
  }
  size_t mask() const { return slots_.size() - 1; }

  void place(Ref element, uint32_t h) {
    size_t i = h & mask();
    while (slots_[i].element) i = (i + 1) & mask();
    slots_[i] = {h, element};
  }

  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.element) place(s.element, s.hash);
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace quib
