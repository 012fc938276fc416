// The scanner's sizes and message texts.
#pragma once
#include <cstddef>

namespace quib {

// The input buffer's first size, end markers not counted; it grows with a
// match that fills it.
inline constexpr size_t kScanBufferSize = 16384;
inline constexpr size_t kScanBlockSize = 8192;  // at most this much per read of the source

// Written to standard output; scanning goes on.
inline constexpr const char* kMsgUnknownCharacter =
    "AWKLEX01E Unknown character/token found '%c'.\n";
inline constexpr const char* kMsgNewlineInString = "AWKLEX01W new-line in string constant\n";

}  // namespace quib
