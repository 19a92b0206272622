# Calls of a user function and of built-ins whose arguments need converting: an int passed
# where a float or a string is expected.
N = 900000


def mix(a, b, c):
    return a + int(b * 2.0) + len(c)


def main():
    total = 0
    for i in range(N):
        total = total + mix(i % 100, float(i % 10), str(i)) + int(abs(float(3 - i % 7))) \
            + len(str(i % 1000))
        total = total % 1000000
    print("calls " + str(total))


main()
