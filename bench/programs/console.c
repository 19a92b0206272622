/* Console output: N lines. */
#include <stdio.h>
#define N 200000

int main(void) {
    for (int i = 0; i < N; i++) printf("line %d of the console benchmark\n", i);
    return 0;
}
