/* Calls of a user function and of library functions whose arguments need converting: an int
   passed where a float or a string is expected. */
#include <math.h>
#include <stdio.h>
#include <string.h>
#define N 900000

static int mix(int a, float b, const char* c) {
    return a + (int)(b * 2.0f) + (int)strlen(c);
}

int main(void) {
    int total = 0;
    char text[16], small[16];
    for (int i = 0; i < N; i++) {
        snprintf(text, sizeof text, "%d", i);
        snprintf(small, sizeof small, "%d", i % 1000);
        total = total + mix(i % 100, (float)(i % 10), text) + (int)fabsf((float)(3 - i % 7)) +
                (int)strlen(small);
        total = total % 1000000;
    }
    printf("calls %d\n", total);
    return 0;
}
