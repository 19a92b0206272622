/* Insertion sort of a global int array whose length is a parameter, N times on fresh data from a
   small linear congruential generator; checks the order and prints a checksum. */
#include <stdio.h>
#define N 150
#define SIZE 700

static int a[SIZE];
static int seed = 11;

static int rnd(int n) {
    seed = (seed * 1309 + 13849) % 65536;
    return seed % n;
}

static void insertion(int n) {
    for (int i = 1; i < n; i++) {
        int key = a[i], j = i - 1;
        while (j >= 0 && a[j] > key) {
            a[j + 1] = a[j];
            j--;
        }
        a[j + 1] = key;
    }
}

int main(void) {
    int check = 0, bad = 0;
    for (int r = 0; r < N; r++) {
        for (int i = 0; i < SIZE; i++) a[i] = rnd(10000);
        insertion(SIZE);
        for (int i = 1; i < SIZE; i++)
            if (a[i - 1] > a[i]) bad++;
        for (int i = 0; i < SIZE; i += 3) check = (check + a[i] * (i % 50)) % 1000000;
    }
    printf("insertion %d %d\n", check, bad);
    return 0;
}
