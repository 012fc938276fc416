#include "plan/field_use.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "builtins/builtin_table.h"
#include "exec/binding.h"
#include "exec/eval_stack.h"
#include "exec/labels.h"
#include "exec/opcodes.h"
#include "plan/shapes.h"
#include "records/fields.h"
#include "runtime/fast_paths.h"
#include "runtime/limits.h"
#include "runtime/runtime.h"

namespace quib {
namespace {

const BuiltinEntry* builtin_called(const Instruction* call) {
  return builtin_of(deref<Symbol>(call->op1.ref));
}

template <class Visit>
void for_each_instruction(const Instruction* const* lists, int count, Visit visit) {
  for (int i = 0; i < count; ++i) {
    for (const Instruction* in = lists[i]; in; in = deref<Instruction>(in->next)) {
      visit(in);
      if (in->opcode == HALT) break;
    }
  }
}

// Opcodes that never write through a VALUE operand (ASSIGN writes only the
// variable its SYMBOL names).
bool only_reads_operands(uint16_t opcode) {
  switch (opcode) {
    case HALT:
    case ASSIGN:
    case ELEMENT:
    case GOTO:
    case EQ:
    case NE:
    case GE:
    case LE:
    case LT:
    case GT:
    case NOP:
    case MEMBER:
    case MATCHOP:
      return true;
    default:
      return false;
  }
}

// A set of field numbers, as the field array takes it.
struct FieldSet {
  uint64_t low = 0, high = 0;
  void add(int n) { (n < 64 ? low : high) |= uint64_t{1} << (n & 63); }
};

// The field that a constant subscript of an ELEMENT on the field array
// names, or -1 (not such an ELEMENT, a subscript that can change, or one
// naming no field).
int constant_field_of(const Instruction* in, Ref fields) {
  if (in->opcode != ELEMENT || in->op1.ref != fields) return -1;
  const Value* subscript = deref<Value>(in->op2.ref);
  if (alias_index_of(in->op2.raw) >= 0 || !subscript || subscript->owner) return -1;
  const Assoc* field = field_element_for(subscript);
  return field ? field->field_number : -1;
}

// Follows each field named by a constant subscript from its ELEMENT through
// the binding slot it is popped into, and tells which fields have their
// numbers read. print reads one whenever the text looks numeric, and a text
// such as "..5" looks numeric but does not scan: it shows the number kept
// from an earlier record, so print's fields count too. The rest are only
// ever read as texts: as MATCHOP operands, as the text added by CONCAT, or
// by length, index, match, sub and gsub (which leave their result in the
// return value). Anything it cannot follow counts as a number read.
// Returns false when a use cannot be traced at all.
class SlotTracer {
 public:
  explicit SlotTracer(Ref fields) : fields_(fields) {}

  FieldSet number_reads;

  // ELEMENTs whose element is read once, right after their POP, and by
  // nothing else: by a MATCHOP, or pushed as the last argument of a
  // built-in that reads its text alone, or as the first argument of one
  // that has a body for it lent, plain VALUEs pushed after it. With the
  // instructions a jump must not land on: reader to call.
  struct ReadOnce {
    Ref element;
    Ref reader;  // the MATCHOP, or the PUSH of the argument
    Ref call;    // the CALL after that PUSH (and the later ones), or 0
  };
  std::vector<ReadOnce> read_once;

  bool trace(const Instruction* head) {
    for (int& f : slot_field_) f = kNeverBound;
    for (SlotUse& use : slot_use_) use = {};
    frames_.clear();
    for (const Instruction* in = head; in; in = deref<Instruction>(in->next)) {
      count_slot_uses(in);
      if (!step(in)) return false;
      if (in->opcode == HALT) break;
    }
    for (int k = 0; k < kAliasCount; ++k) end_binding(k);
    return frames_.empty();
  }

 private:
  static constexpr int kNeverBound = -2;  // slot not popped into yet in this list
  static constexpr int kOther = -1;       // slot holds something else than a field

  // What a slot bound to a constant field's element was used for.
  struct SlotUse {
    Ref element = 0;    // the ELEMENT that bound it, 0 for anything else
    Ref reader = 0;     // the MATCHOP or PUSH right after its POP, reading it
    Ref call = 0;       // the CALL of a built-in after that PUSH
    int arguments = 0;  // the count the CALL must take, when this is its first
    int uses = 0;
  };

  void count_slot_uses(const Instruction* in) {
    if (in->opcode == POP) return;  // its operand is a slot number
    for (uint32_t raw : {in->op1.raw, in->op2.raw}) {
      if (const int k = alias_index_of(raw); k >= 0) ++slot_use_[k].uses;
    }
  }
  void end_binding(int k) {
    const SlotUse& use = slot_use_[k];
    if (use.element && use.reader && use.uses == 1)
      read_once.push_back({use.element, use.reader, use.call});
    slot_use_[k] = {};
  }
  void begin_binding(int k) {
    end_binding(k);
    if (just_named_ < 0) return;
    slot_use_[k].element = ref_of(just_element_);
    const ElementPopParts parts = element_pop_at(just_element_);
    if (parts.shape == Shape::kElementPopMatch) {
      slot_use_[k].reader = ref_of(parts.reader);
    } else if (parts.shape == Shape::kElementPopPushCall) {
      slot_use_[k].reader = ref_of(parts.reader);
      slot_use_[k].call = ref_of(parts.call);
    } else if (parts.shape == Shape::kElementFirstArgumentCall) {
      slot_use_[k].reader = ref_of(parts.reader);
      slot_use_[k].call = ref_of(parts.call);
      slot_use_[k].arguments = parts.later + 1;
    }
  }

  bool step(const Instruction* in) {
    if (const int n = constant_field_of(in, fields_); n >= 0) {
      if (element_pop_at(in).shape != Shape::kNone) {
        just_named_ = n;
        just_element_ = in;
      } else {
        number_reads.add(n);  // consumed by something not followed here
      }
      return true;
    }
    if (in->opcode == POP) {
      if (in->op1.raw >= kAliasCount) return false;
      begin_binding(static_cast<int>(in->op1.raw));
      slot_field_[in->op1.raw] = just_named_;
      just_named_ = kOther;
      return true;
    }
    just_named_ = kOther;
    switch (in->opcode) {
      case PUSH:
        if (in->op1.raw == kArgumentMarker) {
          frames_.emplace_back();
          return true;
        }
        if (frames_.empty()) return false;
        ++frames_.back().arguments;
        if (const int n = field_in(in->op1.raw); n != kOther) {
          if (n == kNeverBound) return false;
          frames_.back().fields.push_back(n);
        }
        return true;
      case CALL: {
        if (frames_.empty()) return false;
        const BuiltinEntry* row = builtin_called(in);
        if (!row || !row->reads_texts_only) {
          for (int n : frames_.back().fields) number_reads.add(n);
        }
        // Without its last argument, sub's or gsub's target is the record,
        // reached while it runs: that would read the record around a lent
        // field's terminator.
        if (row && row->lends_last_argument && row->record_stands_for_last &&
            frames_.back().arguments < row->most_arguments) {
          for (SlotUse& use : slot_use_) {
            if (use.call == ref_of(in)) use.reader = use.call = 0;
          }
        }
        // A first argument is lent only when it is the call's first: the
        // pushes after it are all the call's other arguments.
        for (SlotUse& use : slot_use_) {
          if (use.call == ref_of(in) && use.arguments && use.arguments != frames_.back().arguments)
            use.reader = use.call = 0;
        }
        frames_.pop_back();
        return true;
      }
      case MATCHOP:
        return text_use(in->op1.raw) && text_use(in->op2.raw);
      case CONCAT:
        return number_use(in->op1.raw) && text_use(in->op2.raw);
      default:
        // Which arguments a built-in gets is traced in straight-line code
        // only.
        if (!frames_.empty() && in->opcode != ELEMENT && in->opcode != ASSIGN &&
            in->opcode != COPY && in->opcode != NOP && !is_arithmetic(in->opcode))
          return false;
        return number_use(in->op1.raw) && number_use(in->op2.raw);
    }
  }

  // The field that an operand names through a binding slot, kOther when it
  // names none, kNeverBound for a slot not bound yet.
  int field_in(uint32_t operand) const {
    const int alias = alias_index_of(operand);
    return alias < 0 ? kOther : slot_field_[alias];
  }
  bool text_use(uint32_t operand) const { return field_in(operand) != kNeverBound; }
  bool number_use(uint32_t operand) {
    const int n = field_in(operand);
    if (n == kNeverBound) return false;
    if (n >= 0) number_reads.add(n);
    return true;
  }

  Ref fields_;
  int slot_field_[kAliasCount];
  int just_named_ = kOther;
  const Instruction* just_element_ = nullptr;
  SlotUse slot_use_[kAliasCount];
  // The arguments of each call being laid down, innermost last.
  struct Frame {
    std::vector<int> fields;  // the fields passed, through their slots
    int arguments = 0;
  };
  std::vector<Frame> frames_;
};

}  // namespace

void find_observed_fields(const Instruction* const* lists, int count) {
  // Left alone, the field array reads every field's number and names no
  // field by a constant.
  if (!kFastPaths) return;
  // $0 is also reached without an instruction naming it (patterns, built-ins
  // that default to the record), but those read its text alone.
  FieldSet observed;
  bool computed = false;
  std::vector<Ref> subscripts;
  std::vector<std::pair<Ref, int>> constant_elements;
  const Ref fields = ref_of(field_array);
  for_each_instruction(lists, count, [&](const Instruction* in) {
    if (in->opcode != ELEMENT || in->op1.ref != fields) return;
    const Value* subscript = deref<Value>(in->op2.ref);
    // A binding slot, a variable or a temporary can name any field.
    if (alias_index_of(in->op2.raw) >= 0 || !subscript || subscript->owner) {
      computed = true;
      return;
    }
    subscripts.push_back(in->op2.ref);
    if (const int n = constant_field_of(in, fields); n >= 0)
      constant_elements.emplace_back(ref_of(in), n);
  });
  // A constant that an instruction may write (an arithmetic target, or
  // pushed for a built-in that assigns to its argument) could come to name
  // another field: give up then.
  bool constants_written = false;
  for_each_instruction(lists, count, [&](const Instruction* in) {
    if (only_reads_operands(in->opcode)) return;
    // COPY writes its first operand and only reads its second: a range's
    // COPY of zero_value, the subscript of $0, writes no constant.
    const bool second_written = in->opcode != COPY;
    for (Ref r : subscripts) {
      if (in->op1.raw == r || (second_written && in->op2.raw == r)) constants_written = true;
    }
  });
  SlotTracer tracer(fields);
  bool traced = true;
  for (int i = 0; i < count && traced; ++i) {
    if (lists[i]) traced = tracer.trace(lists[i]);
  }
  if (computed || constants_written || !traced) {
    observed.low = observed.high = ~uint64_t{0};
  } else {
    observed = tracer.number_reads;
  }
  set_observed_field_numbers(observed.low, observed.high);
  forget_constant_fields();
  if (constants_written) return;
  // An element read once may be read where its text lies, unless a jump
  // can reach its reader, the CALL after it or anything between them,
  // without passing the ELEMENT.
  std::vector<Ref> in_place;
  if (traced) {
    const std::vector<Ref> targets = label_targets();
    const auto targeted = [&](Ref r) {
      return r && std::find(targets.begin(), targets.end(), r) != targets.end();
    };
    const auto reached_by_jump = [&](const SlotTracer::ReadOnce& use) {
      if (targeted(use.reader)) return true;
      // The CALL follows its reader in the list.
      for (Ref r = use.reader; use.call && r && r != use.call;) {
        r = deref<Instruction>(r)->next;
        if (targeted(r)) return true;
      }
      return false;
    };
    for (const auto& use : tracer.read_once) {
      if (!reached_by_jump(use)) in_place.push_back(use.element);
    }
  }
  for (const auto& [element, n] : constant_elements) {
    const bool once = std::find(in_place.begin(), in_place.end(), element) != in_place.end();
    name_constant_field(element, n, once);
  }
}

}  // namespace quib
