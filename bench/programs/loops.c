/* Nested integer loops: N x 1000 multiply-and-remainder steps. */
#include <stdio.h>
#define N 15000

int main(void) {
    int s = 0;
    for (int i = 0; i < N; i++)
        for (int j = 0; j < 1000; j++) s = s + i * j % 7;
    printf("loops %d\n", s);
    return 0;
}
