# Float arithmetic. Every value is a multiple of 1/16 below 2048, so single and double
# precision give the same bits and the four languages the same answer.
N = 5000000


def main():
    x = 0.0
    for i in range(N):
        y = float(i % 64) * 0.25
        x = x + y * 1.5 - y / 4.0 + 0.125
        if x > 1000.0:
            x = x - 1000.0
    print("float " + str(int(x * 16.0)))


main()
