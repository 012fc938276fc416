// `v = v x` as one step. The translator lays it down as
//   ASSIGN t, v    CONCAT V(t), x    COPY v, V(t)
// and run one by one they measure v's text three times over (as v, as t's
// head, as t) and go through the general store at each resize. The step
// keeps every effect of the three (t ends with v's text and x's, with the
// number and marks the CONCAT leaves; v ends as the COPY leaves it; each
// block is resized by the same request at the same point, so the heap
// fills exactly where it would) but measures each text once, and, where
// v's block holds the joined text, writes only x's bytes after v's own.
#include "exec/append_step.h"

#include "driver/exit.h"
#include "exec/binding.h"
#include "exec/executor.h"
#include "exec/opcodes.h"
#include "exec/operations.h"
#include "plan/shapes.h"
#include "runtime/limits.h"
#include "runtime/text_bytes.h"
#include "runtime/value.h"

namespace quib {
namespace {

// What an operand names while its instruction runs: an alias stands for
// its binding slot, as run_bound makes it.
Value* bound_value(const Operand& op) {
  const int alias = alias_index_of(op.raw);
  return deref<Value>(alias >= 0 ? binding_slots[alias] : op.ref);
}

void run_by_handlers(Instruction* assign, Instruction* concat, Instruction* copy) {
  run_bound<exec_assign>(assign);
  current_instruction = concat;
  run_bound<exec_concat>(concat);
  current_instruction = copy;
  run_bound<exec_copy>(copy);
}

using namespace value_marks;

// copy_text's marks for a block that takes a copy of `from`'s bytes in
// place: its kind forgotten and `from`'s taken.
void take_kind_in_place(Ref block, Ref from) {
  uint16_t& marks = heap_text_marks(block);
  marks = static_cast<uint16_t>((marks & ~(kKind | kNumberTextDue | kDueLengthBits)) |
                                (heap_text_marks(from) & kKind));
}

// store_text of the `length` bytes at `text` into `v`, whose block does not
// fit them, then copy_text_kind from `from`: copy_text's resized path.
void store_resized(Value* v, const char* text, size_t length, Ref from) {
  const Ref block = heap_resize_text_to(v->text, text, length);
  if (!block) fatal_error(kMsgOutOfMemory);
  v->text = block;
  forget_text_kind(block);
  copy_text_kind(block, from);
}

}  // namespace

bool is_append(const Instruction* assign) {
  if (!assign || assign->opcode != ASSIGN || !assign->next) return false;
  const Symbol* t = deref<Symbol>(assign->op1.ref);
  const Instruction* concat = settled_next(assign);
  const Instruction* copy = settled_next(concat);
  return t && t->target && concat->opcode == CONCAT && concat->op1.ref == t->target && copy &&
         copy->next && copy->opcode == COPY && copy->op1.raw == assign->op2.raw &&
         copy->op2.ref == t->target;
}

// Out of line: taken into the dispatch loop, it costs the loop's other
// steps registers (W1 +25 instructions a record, word count +61).
[[gnu::noinline]] Instruction* exec_append(Instruction* assign) {
  Instruction* concat = next_instruction(assign);
  Instruction* copy = next_instruction(concat);
  const Symbol* s = deref<Symbol>(assign->op1.ref);
  Value* v = bound_value(assign->op2);
  const Value* x = bound_value(concat->op2);
  Value* t = s && s->kind == kKindVariable ? deref<Value>(s->target) : nullptr;
  // The handlers take every case but the usual one: v, t and x distinct
  // VALUEs with blocks of their own, v's text a text (no due number), x's
  // at most 64 bytes, as the CONCAT's in-block path has it.
  if (!v || !x || !t || t == v || t == x || !v->text || !t->text || !x->text ||
      number_text_due(v)) {
    run_by_handlers(assign, concat, copy);
    return next_instruction(copy);
  }
  const Ref from = v->text;
  const char* head = text_at(from);
  const size_t head_capacity = heap_text_capacity(from);
  const size_t head_length = text_length_within(head, head_capacity);
  if (head_length == head_capacity) {  // a block without its terminator
    run_by_handlers(assign, concat, copy);
    return next_instruction(copy);
  }

  // ASSIGN t, v: assign_value, for a source with a text of its own.
  if (!text_kind_known(v)) value_looks_numeric(v);
  t->number = v->number;
  if (fits_in_place(t->text, head_length)) {
    take_kind_in_place(t->text, from);
    move_bytes(text_at(t->text), head, head_length + 1);
  } else {
    store_resized(t, head, head_length, from);
  }

  // CONCAT V(t), x: t's text is v's, of head_length bytes.
  current_instruction = concat;
  const char* tail = text_of(x);
  const size_t tail_capacity = heap_text_capacity(x->text);
  const size_t tail_length = text_length_within(tail, tail_capacity < 65 ? tail_capacity : 65);
  if (tail_length == tail_capacity || tail_length > 64) {
    // The joined text goes through the general store.
    run_bound<exec_concat>(concat);
    current_instruction = copy;
    run_bound<exec_copy>(copy);
    return next_instruction(copy);
  }
  const size_t length = head_length + tail_length;
  if (!fits_in_place(t->text, length)) [[unlikely]] {
    // The tail is held aside while the block is resized, as the CONCAT
    // holds it; the resize keeps the head.
    char held[64];
    move_bytes(held, tail, tail_length);
    const Ref block = heap_resize_text(t->text, length + 1);
    if (!block) fatal_error(kMsgOutOfMemory);
    t->text = block;
    move_bytes(text_at(block) + head_length, held, tail_length);
  } else {
    move_bytes(text_at(t->text) + head_length, tail, tail_length);
  }
  text_at(t->text)[length] = '\0';
  forget_text_kind(t->text);
  scan_number(t);

  // COPY v, V(t): assign_value, t holding a text. v's block still holds
  // v's text, the head of t's.
  current_instruction = copy;
  if (number_text_due(t)) [[unlikely]] {
    run_bound<exec_copy>(copy);
    return next_instruction(copy);
  }
  if (!text_kind_known(t)) value_looks_numeric(t);
  v->number = t->number;
  const Ref joined = t->text;
  if (fits_in_place(v->text, length)) {
    take_kind_in_place(v->text, joined);
    move_bytes(text_at(v->text) + head_length, text_at(joined) + head_length, tail_length + 1);
  } else {
    store_resized(v, text_at(joined), length, joined);
  }
  return next_instruction(copy);
}

}  // namespace quib
