// The regular-expression dialect: a one-pass compiler into a 0-terminated
// byte string of element codes, and a greedy matcher that never backtracks.
#pragma once

namespace quib {

/// Compiles `pattern`; returns the shared result block (valid until the
/// next call; callers copy it) or null after the AWKCMP01E report.
const char* compile_regex(const char* pattern);
/// 1 if the compiled form matches somewhere in the subject, else 0.
int search_regex(const char* subject, const char* compiled);
/// Matches the whole compiled form exactly at `s`: the end of the match,
/// or null.
const char* match_at(const char* s, const char* compiled);
/// Forgets the subject start, so the next match_at sets it.
void unset_subject_start();

}  // namespace quib
