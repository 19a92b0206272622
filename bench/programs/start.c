/* Start-up: one line printed, so that the table shows what every run pays before its work. */
#include <stdio.h>
#define N 1

int main(void) {
    printf("start %d\n", N);
    return 0;
}
