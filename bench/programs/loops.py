# Nested integer loops: N x 1000 multiply-and-remainder steps.
N = 15000


def main():
    s = 0
    for i in range(N):
        for j in range(1000):
            s = s + i * j % 7
    print("loops " + str(s))


main()
