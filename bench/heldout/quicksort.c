/* Recursive quicksort of a global int array (while loops, swaps), N times on fresh data from a
   small linear congruential generator; checks the order and prints a checksum. */
#include <stdio.h>
#define N 100
#define SIZE 5000

static int a[SIZE];
static int seed = 7;

static int rnd(int n) {
    seed = (seed * 1309 + 13849) % 65536;
    return seed % n;
}

static void quicksort(int lo, int hi) {
    if (lo >= hi) return;
    int pivot = a[(lo + hi) / 2], i = lo, j = hi;
    while (i <= j) {
        while (a[i] < pivot) i++;
        while (a[j] > pivot) j--;
        if (i <= j) {
            int t = a[i];
            a[i] = a[j];
            a[j] = t;
            i++;
            j--;
        }
    }
    if (lo < j) quicksort(lo, j);
    if (i < hi) quicksort(i, hi);
}

int main(void) {
    int check = 0, bad = 0;
    for (int r = 0; r < N; r++) {
        for (int i = 0; i < SIZE; i++) a[i] = rnd(100000);
        quicksort(0, SIZE - 1);
        for (int i = 1; i < SIZE; i++)
            if (a[i - 1] > a[i]) bad++;
        for (int i = 0; i < SIZE; i += 7) check = (check + a[i] * (i % 100)) % 1000000;
    }
    printf("quicksort %d %d\n", check, bad);
    return 0;
}
