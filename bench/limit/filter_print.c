/* The limit of /ar/ { print $1, $3 }: the first and third fields of every
 * record that holds "ar", as quib's print writes them. A record of fewer
 * fields writes nothing for the missing ones but still their blanks. */
#include "limit_io.h"

static float first_number, third_number;

static void filter_print(char* record, size_t length) {
  if (length < 2 || !memmem(record, length, "ar", 2)) return;
  char* end = record + length;
  char* fields[3] = {NULL, NULL, NULL};
  size_t lengths[3] = {0, 0, 0};
  char* p = record;
  for (int n = 0; n < 3; n++) {
    while (p < end && limit_is_blank(*p)) p++;
    if (p == end) break;
    fields[n] = p;
    while (p < end && !limit_is_blank(*p)) p++;
    lengths[n] = (size_t)(p - fields[n]);
  }
  /* Both fields are found before either is written: writing a numeric
   * field terminates it in place, over the separator after it. */
  limit_put_field(fields[0], lengths[0], &first_number);
  limit_put_field(fields[2], lengths[2], &third_number);
  limit_put_char('\n');
}

int main(void) {
  limit_each_record(filter_print);
  return 0;
}
