// Every fixed size of the interpreter, each beside the message it raises.
// Sizes that the dialect defines are kept exactly; buffers that were fixed
// only for want of memory have become growable and are not listed here.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quib {

// ---- data heap ------------------------------------------------------------
inline constexpr uint32_t kHeapCeiling = 65536;      // the heap never grows past 64 KB
// With its header, a request of this size spans needed_size(65512) = 65516 bytes, which still fits
// the 16-bit size word of a block; a span of 65536 would be stored as 0 and stop the walk from
// header to header. heap_create uses the same bound for the initial size.
inline constexpr uint32_t kMaxHeapRequest = 65512;   // no single block may be larger
// Only the starting logical size, since heap_create reserves the whole ceiling anyway. Small
// requests that run out of room double it: 30720, then 61440, then 65536, where 122880 is cut to
// the ceiling.
inline constexpr uint32_t kDefaultHeapSize = 30720;  // -w default
inline constexpr const char* kMsgNoHeap = "AWKALL01E Not enough memory to run program\n";
// The heap reports a shortage by returning Ref 0. For a request within kMaxHeapRequest on an
// existing heap, that comes only after the short hooks have run, free neighbours have been merged
// and the block still would not fit under kHeapCeiling.
inline constexpr const char* kMsgOutOfMemory = "AWKMEM01E Out of memory\n";
inline constexpr const char* kMsgOutOfMemorySymbol = "AWKMEM01E Out of memory for SYMBOL\n";
inline constexpr const char* kMsgOutOfMemoryValue = "AWKMEM01E Out of memory for VALUE\n";
inline constexpr const char* kMsgOutOfMemoryAssoc = "AWKMEM01E Out of memory for ASSOC\n";
inline constexpr const char* kMsgOutOfMemoryLabel = "AWKMEM01E Out of memory for LABEL\n";
inline constexpr const char* kMsgOutOfMemoryInstruction =
    "AWKMEM01E Out of memory for INSTRUCTION\n";
inline constexpr const char* kMsgCannotFreeSegment = "Error cannot free segment\n";

// ---- command line -----------------------------------------------------------
inline constexpr int kMaxDataFiles = 50;
// The limit is spelled out in the text, so a change to kMaxDataFiles must be made here too.
inline constexpr const char* kMsgTooManyFiles = "AWKRUN73E Maxfiles allowed is 50\n";
inline constexpr const char* kMsgProgFileOpen = "AWKRUN18E Open error on prog file\n";
inline constexpr const char* kMsgBadSwitch = "AWKRUN19E invalid '-' switch specified\n";
inline constexpr const char* kMsgTempFile = "AWKRUN20E cannot open temp file";
// A printf format that takes one character, the option's letter: 'w' gives "option '-w' needs a
// value".
inline constexpr const char* kMsgMissingOptionValue = "AWKRUN17E option '-%c' needs a value\n";
inline constexpr const char* kUsageLine =
    "quib [-Fchar] [-fprogfilename] [-wnnn] [\"'pattern {action}'\"] file1 file2 ...\n";

// ---- symbols and values -----------------------------------------------------
inline constexpr int kTemporaryCount = 50;  // "@t0" .. "@t49"
inline constexpr int kAliasCount = 25;      // alias VALUEs and binding slots

// ---- executor -----------------------------------------------------------------
inline constexpr int kEvalStackSize = 100;
inline constexpr const char* kMsgStackOverflow = "AWKCOD01E stack overflow \n";
inline constexpr const char* kMsgStackUnderflow = "AWKCOD02E stack underflow\n";
// The %d needs an int; a 16-bit Instruction opcode is promoted to one when passed.
inline constexpr const char* kMsgInvalidOpcode = "AWKEXC01E invalid op code %d\n";
inline constexpr const char* kMsgDivisionByZero = "AWKEXC02E division by zero\n";
inline constexpr const char* kMsgArrayTypeMismatch =
    "AWKINT01E internal error. Type mismatch in array.\n";
inline constexpr const char* kMsgExpectedArray = "AWKARR01E expected array\n";

// ---- code generation ------------------------------------------------------------
inline constexpr int kLabelTableSize = 999;  // initial size; the table grows
inline constexpr int kPendingOperands = 50;
inline constexpr int kParseStackSize = 150;
inline constexpr const char* kMsgBadInstruction = "AWKGEN01E internal error . bad intruction %d\n";
inline constexpr const char* kMsgNoLabel = "AWKRUN01E fatal internal error cannot locate label\n";
// The temporaries it speaks of are counted by kTemporaryCount, in the symbols group above.
inline constexpr const char* kMsgOutOfTemps = "AWKYAC01E expression too complex, out of temp var\n";
inline constexpr const char* kMsgTooManyOperands = "AWKYAC10E Too many operands \n";
inline constexpr const char* kMsgUndefinedFunction =
    "AWKRUN04E call made to undefined function name \n";
inline constexpr const char* kMsgInvalidCall = "AWKRUN05E invalid function call\n";
inline constexpr const char* kMsgBreakOutOfContext = "AWKYAC14E Break statement out of context\n";
inline constexpr const char* kMsgContinueOutOfContext =
    "AWKYAC15E continue statement out of context\n";

// ---- records and fields -----------------------------------------------------------
inline constexpr int kMaxBuffer = 2048;  // a record holds at most 2047 characters
// The count includes $0, so the highest field number is 99. Assoc::field_number keeps the position
// in 8 bits, which bounds any increase to 256.
inline constexpr int kFieldCount = 100;  // $0 .. $99
inline constexpr const char* kMsgRecordOverflow =
    "AWKRUN36E File buffer overflow increase MAX_BUFFER\n";
// The 99 is kFieldCount - 1 written out; the two must change together.
inline constexpr const char* kMsgTooManyFields = "AWKRUN99E No. fields exceeds maximum 99\n";
// Takes four arguments in this order: two floating-point numbers, then two terminated strings.
inline constexpr const char* kMsgFieldMismatch = "AWKRUN15E mismatch %f %f %s ## %s\n";
inline constexpr const char* kMsgFirstDataFile = "AWKRUN21E cannot open datafile..\n";
// Shares its code with the text above, so only the wording tells the two apart.
inline constexpr const char* kMsgLaterDataFile = "AWKRUN21E cannot open data file\n";
inline constexpr const char* kMsgReadError = "AWKRUN81E read error on '%s'\n";

// ---- output and built-ins -------------------------------------------------------------
inline constexpr const char* kMsgPrintOpen =
    "AWKRUN78E Cannot open output file in 'print' statement '%s'\n";
inline constexpr const char* kMsgPrintfOpen =
    "AWKRUN79E cannot open output file given in 'printf' statement '%s'\n";
inline constexpr const char* kMsgBadFormat = "AWKRUN55E invalid format string\n";
inline constexpr const char* kMsgWriteError = "AWKRUN80E write error on '%s'\n";

// ---- regular expressions ------------------------------------------------------------------
inline constexpr const char* kMsgUnmatchedBracket =
    "AWKCMP01E Syntax error 'SQUARE_BARCKET' unmatched in regular expression\n";
// Carries the same code as the data heap's shortage texts, but with its own wording.
inline constexpr const char* kMsgFirstRegexBlock = "AWKMEM01E Out mem memory\n";

}  // namespace quib
