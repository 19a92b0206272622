# Recursion with several parameters: Takeuchi's function, a chain DEPTH calls deep that carries
# three values down, and the number of partitions of an integer, N times.
import sys

N = 60
DEPTH = 5000


def tak(x, y, z):
    if y >= x:
        return z
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))


def chain(depth, a, b, c):
    if depth == 0:
        return (a + b + c) % 1000
    return (chain(depth - 1, b, c, (a + 2 * b + 3 * c + depth) % 1009) + a) % 1000


def partitions(n, largest):
    if n == 0:
        return 1
    if n < 0 or largest == 0:
        return 0
    return partitions(n - largest, largest) + partitions(n, largest - 1)


def main():
    total = 0
    for r in range(N):
        total = total + tak(18, 12, 6)
        total = total + chain(DEPTH + r, r, 1, 2)
        total = total + partitions(30 + r % 3, 30)
        total = total % 1000000
    print("recursion " + str(total))


sys.setrecursionlimit(DEPTH * 2 + 1000)
main()
