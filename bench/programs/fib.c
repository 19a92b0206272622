/* Recursive calls: fib(24), N times. */
#include <stdio.h>
#define N 100

static int fib(int n) {
    if (n < 2) return n;
    return fib(n - 1) + fib(n - 2);
}

int main(void) {
    int total = 0;
    /* Each fib(24) returns 46368, so the printed total is 100 × 46368 = 4636800, well within int. */
    for (int r = 0; r < N; r++) total = total + fib(24);
    printf("fib %d\n", total);
    return 0;
}
