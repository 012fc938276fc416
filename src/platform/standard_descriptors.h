// The three standard descriptors, made safe before anything is opened.
#pragma once

namespace quib {

/// Occupies each of standard input, output and error that the caller left
/// closed, so that no file the run opens can land there and be taken for
/// it. The stand-in fails every transfer: reading a closed standard input
/// and writing a closed standard output are errors, not an empty input
/// and a silent sink. Call before anything else is opened. False when a
/// closed one could not be occupied.
bool occupy_closed_standard_descriptors();

/// Windows: switches standard input to binary, to be read like every other
/// text input, whose readers fold CR LF and stop at Ctrl-Z themselves;
/// standard output and standard error stay in the C runtime's text mode,
/// which writes each newline as CR LF. Nothing elsewhere.
void set_standard_input_mode();

}  // namespace quib
