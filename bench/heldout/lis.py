# Work on local arrays: a function fills a local array from a seed, finds the longest increasing
# subsequence (loops bounded by variables, j < i) and a histogram in a second local array.
N = 150
LEN = 300


def lis(seed):
    v = [0] * LEN
    best = [0] * LEN
    hist = [0] * 10
    for i in range(LEN):
        seed = (seed * 1309 + 13849) % 65536
        v[i] = seed % 1000
        hist[v[i] // 100] += 1
    longest = 0
    for i in range(LEN):
        best[i] = 1
        for j in range(i):
            if v[j] < v[i] and best[j] >= best[i]:
                best[i] = best[j] + 1
        if best[i] > longest:
            longest = best[i]
    top = 0
    for i in range(1, 10):
        if hist[i] > hist[top]:
            top = i
    return longest * 100 + top * 10 + hist[top] % 10


def main():
    total = 0
    for r in range(N):
        total = (total + lis(r * 17 + 3)) % 1000000
    print("lis " + str(total))


main()
