/* The limit of { print $1 }: the first field of every record as quib's
 * print writes it. Reads standard input, writes standard output. */
#include "limit_io.h"

static float first_number;

static void print_first(char* record, size_t length) {
  char* end = record + length;
  char* p = record;
  while (p < end && limit_is_blank(*p)) p++;
  char* field = p;
  while (p < end && !limit_is_blank(*p)) p++;
  limit_put_field(field < end ? field : NULL, (size_t)(p - field), &first_number);
  limit_put_char('\n');
}

int main(void) {
  limit_each_record(print_first);
  return 0;
}
