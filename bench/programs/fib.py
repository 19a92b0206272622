# Recursive calls: fib(24), N times.
N = 100


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def main():
    total = 0
    for r in range(N):
        total = total + fib(24)
    print("fib " + str(total))


main()
