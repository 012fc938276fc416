// ASSIGN, COPY and CONCAT, and assign_value, the copy of a text and number
// into an existing VALUE that they and several built-ins share.
#include <cstring>
#include <string>

#include "driver/exit.h"
#include "exec/operands.h"
#include "exec/operations.h"
#include "runtime/fast_paths.h"
#include "runtime/limits.h"
#include "runtime/text_bytes.h"
#include "runtime/value.h"

namespace quib {
namespace {

// Reused by every CONCAT, so a concatenation allocates only when it is
// longer than any before it. Its length is bounded by the data heap alone.
std::string concat_buffer;

// CONCAT appending op2's text to op1's in op1's own block, for two VALUEs
// with blocks of their own and an op2 text of at most 64 bytes: the block
// store_text of the joined text would leave, got by the one resize it
// would make, and the same bytes in it. False, with nothing changed but
// due number texts written, when the plain way must be taken.
bool concat_in_block(Value* a, const Value* b) {
  const char* head = text_of(a);
  const char* tail = text_of(b);
  const size_t capacity = heap_text_capacity(a->text);
  const size_t head_length = text_length_within(head, capacity);
  size_t tail_length = 0;
  if (b->text) {
    const size_t tail_capacity = heap_text_capacity(b->text);
    tail_length = text_length_within(tail, tail_capacity < 65 ? tail_capacity : 65);
    if (tail_length == tail_capacity || tail_length > 64) return false;
  }
  if (head_length == capacity) return false;
  const size_t length = head_length + tail_length;
  Ref block = a->text;
  if (!fits_in_place(block, length)) [[unlikely]] {
    // The tail is held aside while the block is resized, as the plain way
    // holds the whole joined text outside the heap.
    char held[64];
    move_bytes(held, tail, tail_length);
    // The resize keeps the head, the smaller part of the old contents.
    block = heap_resize_text(block, length + 1);
    if (!block) fatal_error(kMsgOutOfMemory);
    a->text = block;
    char* dest = text_at(block);
    move_bytes(dest + head_length, held, tail_length);
    dest[length] = '\0';
  } else {
    char* dest = text_at(block);
    move_bytes(dest + head_length, tail, tail_length);
    dest[length] = '\0';
  }
  forget_text_kind(block);
  return true;
}

}  // namespace

void assign_value(Value* target, const Value* source) {
  if (!has_text(source)) {
    if (has_text(target)) release_text(target);
    return;
  }
  // A number whose text is still due passes on as a number, its text due
  // in the target too.
  if (number_text_due(source)) {
    copy_due_number(target, source);
    return;
  }
  // Learnt once on the source (a constant, say), the kind of its text
  // passes to every copy instead of being tested on each.
  if (!text_kind_known(source)) value_looks_numeric(source);
  target->number = source->number;
  copy_text(target, source);
}

void exec_assign(Instruction* in) {
  assign_value(variable_value(symbol_operand(in->op1)), value_operand(in->op2));
}

void exec_copy(Instruction* in) { assign_value(value_operand(in->op1), value_operand(in->op2)); }

void exec_concat(Instruction* in) {
  Value* a = value_operand(in->op1);
  const Value* b = value_operand(in->op2);
  if (kFastPaths && a->text && b->text != a->text && concat_in_block(a, b)) {
    scan_number(a);
    return;
  }
  concat_buffer.assign(text_of(a));
  concat_buffer.append(text_of(b));
  store_text(a, concat_buffer.data(), concat_buffer.size());
  scan_number(a);
}

}  // namespace quib
