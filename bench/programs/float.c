/* Float arithmetic. Every value is a multiple of 1/16 below 2048, so single and double
   precision give the same bits and the four languages the same answer. */
#include <stdio.h>
#define N 5000000

int main(void) {
    float x = 0.0f;
    for (int i = 0; i < N; i++) {
        float y = (float)(i % 64) * 0.25f;
        x = x + y * 1.5f - y / 4.0f + 0.125f;
        if (x > 1000.0f) x = x - 1000.0f;
    }
    printf("float %d\n", (int)(x * 16.0f));
    return 0;
}
