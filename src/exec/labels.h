// Label lookup, as the machine and the analyses of a finished program need
// it: a GOTO names its target by a label (a name of at most 3 characters
// and a number), which the code generator defines at the instruction it
// marks (parser/emit.h, which also keeps the label table). Only the lookups
// are declared here, so that the executor reaches the labels without
// reaching into the code generator.
#pragma once
#include <vector>

#include "runtime/layout.h"

namespace quib {

/// The instruction a label marks ("AWKRUN01E" when there is none).
Instruction* find_label(const char* name, int number);
/// The instruction label `name` `number` marks, or null when it was never
/// defined (find_label reports that instead).
Instruction* defined_label(const char* name, int number);
/// The instruction the label of GOTO `jump` marks, or null when it was
/// never defined.
inline Instruction* defined_label_of(const Instruction* jump) {
  const char name[4] = {jump->op1.label[0], jump->op1.label[1], jump->op1.label[2], '\0'};
  return defined_label(name, jump->op2.label_number);
}
/// Every instruction some label marks.
std::vector<Ref> label_targets();

}  // namespace quib
