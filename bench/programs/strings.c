/* String building and slicing: N short strings of ten numbers each, cut three ways. Each
   string stays short, so the work grows linearly with N in every language. */
#include <stdio.h>
#include <string.h>
#define N 100000

int main(void) {
    int total = 0;
    char s[256], part[16];
    for (int i = 0; i < N; i++) {
        int length = 0;
        for (int j = 0; j < 10; j++) length += sprintf(s + length, "%d,", i + j);
        int from = 3 < length ? 3 : length;
        int count = length - from < 12 ? length - from : 12;
        memcpy(part, s + from, count);
        part[count] = 0;
        total = total + length + (int)strlen(part) + part[2];
        if (memcmp(s, s + length - 2, 2) == 0) total++;
        total = total % 1000000;
    }
    printf("strings %d\n", total);
    return 0;
}
