# Sieve of Eratosthenes on a global array of 60,000 cells, N times.
N = 60
SIZE = 60000

composite = [0] * SIZE


def main():
    count = 0
    for r in range(N):
        for i in range(SIZE):
            composite[i] = 0
        for i in range(2, SIZE):
            if composite[i]:
                continue
            count += 1
            for j in range(i + i, SIZE, i):
                composite[j] = 1
    print("sieve " + str(count))


main()
