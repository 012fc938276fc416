// Messages of the translator's own checks: the faults that would otherwise
// make a translated program read one record kind as another or misbind an
// operand at run time are refused while the program text is translated.
#pragma once

namespace quib {

inline constexpr const char* kMsgWrongArgumentCount =
    "AWKYAC20E wrong number of arguments in call of '%s'\n";
inline constexpr const char* kMsgFunctionAsValue =
    "AWKYAC21E built-in function '%s' used without an argument list\n";
inline constexpr const char* kMsgFunctionAsArray =
    "AWKYAC22E built-in function '%s' used as an array\n";
inline constexpr const char* kMsgTooManyPendingElements =
    "AWKYAC23E expression too complex, too many array elements awaiting use\n";
inline constexpr const char* kMsgLoopVariableArray =
    "AWKYAC24E '%s' is used both as a for-in loop variable and as an array\n";
inline constexpr const char* kMsgPredefinedAsArray =
    "AWKYAC25E built-in variable '%s' used as an array\n";

}  // namespace quib
