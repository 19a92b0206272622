/* A mix of library calls: square roots, powers, floor, abs, log and sine on floats, and numbers
   turned into strings and back, N steps. Float results are compared or truncated only where single
   and double precision cannot disagree. Each call is made in double precision and rounded to
   float, as our runtime's built-ins do. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#define N 800000

int main(void) {
    int total = 0, above = 0, logs = 0;
    char text[32];
    for (int i = 1; i <= N; i++) {
        float x = (float)(i % 5000 + 1);
        int root = (int)(float)sqrt(x);
        if ((float)sin(x / 1024.0f) > 0.5f) above++;
        logs = logs + (int)(float)log(x);
        int digits = sprintf(text, "%d", i * 7);
        sprintf(text, "%d5", i % 1000);
        int back = atoi(text);
        total = total + root + digits + back % 97;
        total = total + (int)(float)floor((float)pow(2.0f, (float)(i % 10)) / 3.0f);
        total = total + (int)(float)fabs((float)(500 - i % 1000));
        total = total % 1000000;
    }
    printf("builtins %d %d %d\n", total, above, logs);
    return 0;
}
