/* Float matrix multiplication in global arrays indexed as i * n + k, the size a parameter. The
   entries are multiples of 1/4 and 1/2, so every sum is exact in single and double precision. */
#include <stdio.h>
#define N 120
#define M 40
#define CELLS 1600

static float a[CELLS], b[CELLS], c[CELLS];

static void fill(int n, int r) {
    for (int i = 0; i < n; i++)
        for (int k = 0; k < n; k++) {
            a[i * n + k] = (float)((i + 2 * k + r) % 7) * 0.25f;
            b[i * n + k] = (float)((3 * i + k) % 5) * 0.5f;
        }
}

static void multiply(int n) {
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            float sum = 0.0f;
            for (int k = 0; k < n; k++) sum = sum + a[i * n + k] * b[k * n + j];
            c[i * n + j] = sum;
        }
}

int main(void) {
    int total = 0;
    for (int r = 0; r < N; r++) {
        fill(M, r);
        multiply(M);
        float sum = 0.0f;
        for (int i = 0; i < M * M; i++) sum = sum + c[i];
        total = (total + (int)(sum * 8.0f) + (int)(c[r % M * M + r % M] * 8.0f)) % 1000000;
    }
    printf("matmul %d\n", total);
    return 0;
}
