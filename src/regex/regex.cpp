#include "regex/regex.h"

namespace quib {

// Placeholders until the regular-expression engine lands.
const char* compile_regex(const char* pattern) { return pattern; }
int search_regex(const char*, const char*) { return 0; }
const char* match_at(const char*, const char*) { return nullptr; }
void unset_subject_start() {}

}  // namespace quib
