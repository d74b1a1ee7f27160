/*
 * Counts the space-separated words of a fixed string, five here because the braces count too, so
 * the switch prints "other"; a DEBUG build also prints the count.
 */
#include <stdio.h>

/* Counts the words
   of a line. */
static int count_words(const char *s)
{
  int n = 0, in = 0;
        for (; *s; s++) { if (*s == ' ') { in = 0; } else if (!in) { in = 1; n++; } }
    return n;
}

int main(void) {
    const char *text = "one two { three }";
        #if DEBUG
    printf("%d\n",
        count_words(text));
  #endif
    switch (count_words(text)) {
    case 3: puts("three"); break;
    default: { puts("other"); }
    }
    return 0; // done
}
