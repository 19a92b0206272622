# Sums of proper divisors, with loops bounded by variables and expressions (d * d <= n, n < hi):
# counts abundant, perfect and amicable numbers in N windows of WIDTH numbers.
N = 40
WIDTH = 2000


def divsum(n):
    if n < 2:
        return 0
    s = 1
    d = 2
    while d * d <= n:
        if n % d == 0:
            q = n // d
            s += d
            if q != d:
                s += q
        d += 1
    return s


def main():
    abundant = perfect = amicable = 0
    for r in range(N):
        lo = 1 + (r % 10) * WIDTH
        hi = lo + WIDTH
        for n in range(lo, hi):
            s = divsum(n)
            if s > n:
                abundant += 1
            if s == n:
                perfect += 1
            if s != n and divsum(s) == n:
                amicable += 1
    print("divisors " + str(abundant) + " " + str(perfect) + " " + str(amicable))


main()
