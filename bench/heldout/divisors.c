/* Sums of proper divisors, with loops bounded by variables and expressions (d * d <= n, n < hi):
   counts abundant, perfect and amicable numbers in N windows of WIDTH numbers. */
#include <stdio.h>
#define N 40
#define WIDTH 2000

static int divsum(int n) {
    if (n < 2) return 0;
    int s = 1;
    for (int d = 2; d * d <= n; d++) {
        if (n % d == 0) {
            int q = n / d;
            s += d;
            if (q != d) s += q;
        }
    }
    return s;
}

int main(void) {
    int abundant = 0, perfect = 0, amicable = 0;
    for (int r = 0; r < N; r++) {
        int lo = 1 + (r % 10) * WIDTH, hi = lo + WIDTH;
        for (int n = lo; n < hi; n++) {
            int s = divsum(n);
            if (s > n) abundant++;
            if (s == n) perfect++;
            if (s != n && divsum(s) == n) amicable++;
        }
    }
    printf("divisors %d %d %d\n", abundant, perfect, amicable);
    return 0;
}
