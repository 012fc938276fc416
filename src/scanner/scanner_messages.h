// The scanner's sizes and message texts.
#pragma once
#include <cstddef>

namespace quib {

inline constexpr size_t kScanBufferSize = 16384;  // the input buffer, end markers not counted
inline constexpr size_t kScanBlockSize = 8192;    // at most this much per read of the source

// Written to standard output; scanning goes on.
inline constexpr const char* kMsgUnknownCharacter =
    "AWKLEX01E Unknown character/token found '%c'.\n";
inline constexpr const char* kMsgNewlineInString = "AWKLEX01W new-line in string constant\n";

// The scanner's own fatal errors (status 1, see scanner_fatal).
inline constexpr const char* kMsgBufferOverflow = "scanner internal error: input buffer overflow";

}  // namespace quib
