#include "records/record_reader.h"

namespace quib {

// Placeholders until record reading lands.
bool open_input(const char*) { return true; }
void reset_input_counters() {}
int read_record() { return -1; }
int next_record() { return 1; }

}  // namespace quib
