// The ways out of the process: the one error exit and the one orderly end.
#pragma once

namespace quib {

// Exit statuses. A failure is never reported as success.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;    // the usage line; the scanner's internal errors
inline constexpr int kExitFailure = 2;  // every fatal error and syntax error

/// Writes `message` unchanged to standard error and shuts down with status 2.
[[noreturn]] void fatal_error(const char* message);
/// fatal_error with a message built from a printf format.
[[noreturn]] void fatal_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Releases the heap, closes the program source, removes the temporary
/// program file, flushes and closes every stream, ends with `status`.
[[noreturn]] void shut_down(int status);
/// Ends at once without the clean-up of shut_down, except that output is
/// flushed and the temporary program file is removed.
[[noreturn]] void end_without_shutdown(int status);

}  // namespace quib
