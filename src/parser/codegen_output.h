// Translation of print and printf: their arguments travel on the
// evaluation stack like a call's, with the file name and the redirection
// marker on top when the output is redirected.
#pragma once

#include "runtime/layout.h"

namespace quib {

void translate_print_mark();
/// print with no list prints the whole record.
void translate_empty_print_list();
void translate_print();
void translate_printf_mark();
void translate_printf_format(Value* format);
void translate_printf();
void translate_redirection(Value* file_name);
/// print_terminator: the newline ends the statement.
void end_output_line();

}  // namespace quib
