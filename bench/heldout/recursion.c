/* Recursion with several parameters: Takeuchi's function, a chain DEPTH calls deep that carries
   three values down, and the number of partitions of an integer, N times. */
#include <stdio.h>
#define N 60
#define DEPTH 5000

static int tak(int x, int y, int z) {
    if (y >= x) return z;
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y));
}

static int chain(int depth, int a, int b, int c) {
    if (depth == 0) return (a + b + c) % 1000;
    return (chain(depth - 1, b, c, (a + 2 * b + 3 * c + depth) % 1009) + a) % 1000;
}

static int partitions(int n, int largest) {
    if (n == 0) return 1;
    if (n < 0 || largest == 0) return 0;
    return partitions(n - largest, largest) + partitions(n, largest - 1);
}

int main(void) {
    int total = 0;
    for (int r = 0; r < N; r++) {
        total = total + tak(18, 12, 6);
        total = total + chain(DEPTH + r, r, 1, 2);
        total = total + partitions(30 + r % 3, 30);
        total = total % 1000000;
    }
    printf("recursion %d\n", total);
    return 0;
}
