/* Mandelbrot escape counts: a float function with float parameters called for every point, whose
   loop compares two floats. The points lie on a grid of 1/32 steps; N frames. */
#include <stdio.h>
#define N 30
#define W 96
#define H 80
#define LIMIT 60

static int escape(float cx, float cy, int limit) {
    float x = 0.0f, y = 0.0f;
    int k = 0;
    while (k < limit) {
        float xx = x * x, yy = y * y;
        if (xx + yy > 4.0f) break;
        y = 2.0f * x * y + cy;
        x = xx - yy + cx;
        k++;
    }
    return k;
}

int main(void) {
    int total = 0, inside = 0;
    for (int r = 0; r < N; r++)
        for (int j = 0; j < H; j++) {
            float cy = (float)j / 32.0f - 1.25f;
            for (int i = 0; i < W; i++) {
                float cx = (float)i / 32.0f - 2.0f;
                int k = escape(cx, cy, LIMIT);
                if (k == LIMIT) inside++;
                total += k;
            }
        }
    printf("mandel %d %d\n", total, inside);
    return 0;
}
