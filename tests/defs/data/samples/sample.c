/* Word count: prints the lines, words and bytes of its input,
 * like a very small wc. */
#include <stdio.h>
#include <ctype.h>

#define BUFFER_SIZE 4096

typedef struct {
    long lines, words, bytes;
} Counts;

static void count(FILE *in, Counts *c)
{
    int ch, inword = 0;
    while ((ch = fgetc(in)) != EOF) {
        c->bytes++;
        if (ch == '\n')
            c->lines++;
        if (isspace(ch)) {
            inword = 0;
        } else if (!inword) {
            inword = 1;
            c->words++;
        }
    }
}

int main(void)
{
    Counts c = {0, 0, 0};
    double ratio = 0.5e-3;
    count(stdin, &c);
    printf("%ld %ld %ld\t(x%.2f)\n", c.lines, c.words, c.bytes, ratio);
    return c.bytes > 0x7FFF ? 1 : 0; // exit status
}
