# Insertion sort of a global int array whose length is a parameter, N times on fresh data from a
# small linear congruential generator; checks the order and prints a checksum.
N = 150
SIZE = 700

a = [0] * SIZE
seed = 11


def rnd(n):
    global seed
    seed = (seed * 1309 + 13849) % 65536
    return seed % n


def insertion(n):
    for i in range(1, n):
        key = a[i]
        j = i - 1
        while j >= 0 and a[j] > key:
            a[j + 1] = a[j]
            j -= 1
        a[j + 1] = key


def main():
    check = bad = 0
    for r in range(N):
        for i in range(SIZE):
            a[i] = rnd(10000)
        insertion(SIZE)
        for i in range(1, SIZE):
            if a[i - 1] > a[i]:
                bad += 1
        for i in range(0, SIZE, 3):
            check = (check + a[i] * (i % 50)) % 1000000
    print("insertion " + str(check) + " " + str(bad))


main()
