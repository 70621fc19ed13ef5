/*
 * Bumps a named counter once and prints its name and count.
 */
#include <stdio.h>
#include <string.h>

#define MAX_NAME 32

/* A named counter. */
struct counter {
  char name[MAX_NAME];
  unsigned long count;
};

static int bump(struct counter *c, const char *label) {
  if (c == NULL) return -1;
  /* Copies at most 31 bytes, leaving the array's last byte as the caller set it. */
  strncpy(c->name, label, MAX_NAME - 1);
  c->count += 1;
  return 0;
}

int main(void) {
  struct counter c = {"", 0};
  bump(&c, "clicks");
  printf("%s: %lu\n", c.name, c.count);
  return 0;
}
