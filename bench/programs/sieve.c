/* Sieve of Eratosthenes on a global array of 60,000 cells, N times. */
#include <stdio.h>
#define N 60
#define SIZE 60000

int composite[SIZE];

int main(void) {
    int count = 0;
    for (int r = 0; r < N; r++) {
        for (int i = 0; i < SIZE; i++) composite[i] = 0;
        for (int i = 2; i < SIZE; i++) {
            if (composite[i]) continue;
            count++;
            for (int j = i + i; j < SIZE; j = j + i) composite[j] = 1;
        }
    }
    printf("sieve %d\n", count);
    return 0;
}
