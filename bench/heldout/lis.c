/* Work on local arrays: a function fills a local array from a seed, finds the longest increasing
   subsequence (loops bounded by variables, j < i) and a histogram in a second local array. */
#include <stdio.h>
#define N 150
#define LEN 300

static int lis(int seed) {
    int v[LEN], best[LEN], hist[10] = {0};
    for (int i = 0; i < LEN; i++) {
        seed = (seed * 1309 + 13849) % 65536;
        v[i] = seed % 1000;
        hist[v[i] / 100]++;
    }
    int longest = 0;
    for (int i = 0; i < LEN; i++) {
        best[i] = 1;
        for (int j = 0; j < i; j++)
            if (v[j] < v[i] && best[j] >= best[i]) best[i] = best[j] + 1;
        if (best[i] > longest) longest = best[i];
    }
    int top = 0;
    for (int i = 1; i < 10; i++)
        if (hist[i] > hist[top]) top = i;
    return longest * 100 + top * 10 + hist[top] % 10;
}

int main(void) {
    int total = 0;
    for (int r = 0; r < N; r++) total = (total + lis(r * 17 + 3)) % 1000000;
    printf("lis %d\n", total);
    return 0;
}
