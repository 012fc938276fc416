#include "records/fields.h"

namespace quib {

// Placeholders until field splitting lands.
void init_fields() {}
void split_record() {}
void clear_fields() {}

}  // namespace quib
