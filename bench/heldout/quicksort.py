# Recursive quicksort of a global int array (while loops, swaps), N times on fresh data from a
# small linear congruential generator; checks the order and prints a checksum.
N = 100
SIZE = 5000

a = [0] * SIZE
seed = 7


def rnd(n):
    global seed
    seed = (seed * 1309 + 13849) % 65536
    return seed % n


def quicksort(lo, hi):
    if lo >= hi:
        return
    pivot = a[(lo + hi) // 2]
    i, j = lo, hi
    while i <= j:
        while a[i] < pivot:
            i += 1
        while a[j] > pivot:
            j -= 1
        if i <= j:
            a[i], a[j] = a[j], a[i]
            i += 1
            j -= 1
    if lo < j:
        quicksort(lo, j)
    if i < hi:
        quicksort(i, hi)


def main():
    check = bad = 0
    for r in range(N):
        for i in range(SIZE):
            a[i] = rnd(100000)
        quicksort(0, SIZE - 1)
        for i in range(1, SIZE):
            if a[i - 1] > a[i]:
                bad += 1
        for i in range(0, SIZE, 7):
            check = (check + a[i] * (i % 100)) % 1000000
    print("quicksort " + str(check) + " " + str(bad))


main()
